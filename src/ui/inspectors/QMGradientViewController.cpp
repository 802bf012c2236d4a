/*
 * Builds the gradient editor's widgets at fixed positions and ties them together with bindings.
 * The stops bar holds the state they share: the preview takes its gradient from it, and the colour
 * button and picker take its selected stop. One binding follows that stop's colour, the other the
 * gradient's thumbnail.
 */
#include "ui/inspectors/QMGradientViewController.h"

#include <QLineEdit>

#include "library/QMGradient.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMColorButton.h"
#include "ui/controls/QMGradientOutputView.h"
#include "ui/controls/QMObjectController.h"
#include "ui/inspectors/QMColorPickerController.h"
#include "ui/inspectors/QMGradientControlView.h"

namespace {

constexpr int kGradientEditorWidth = 320;

} // namespace

QMGradientViewController::QMGradientViewController(QMObjectController *gradientController, QMDocument *document,
                                                   QWidget *popoverParent)
    : QMLibraryItemEditor(gradientController, document, popoverParent)
{
    setObjectName(QStringLiteral("gradientEditor"));
    popover()->setObjectName(QStringLiteral("gradientEditorPopover"));
    popover()->setWindowTitle(QStringLiteral("Gradient Editor"));
    resize(kGradientEditorWidth, 168);
    m_nameField = makeNameField(QRect(10, 8, kGradientEditorWidth - 20, 22));
    m_control = new QMGradientControlView(QRect(10, 38, 300, 70), this);
    m_control->setGradientController(gradientController);
    m_output = new QMGradientOutputView(this);
    // Ends at 52 + 258 = 310, level with the stops bar's right edge (10 + 300); the button beside
    // it shares its vertical centre, 116 + 20 = 124 + 12 = 136.
    m_output->setGeometry(52, 116, kGradientEditorWidth - 62, 40);
    m_output->setDocument(document);
    m_colorButton = new QMColorButton(this);
    m_colorButton->setObjectName(QStringLiteral("colorButton"));
    m_colorButton->setGeometry(10, 124, 32, 24);
    m_control->setColorButton(m_colorButton);

    // The picker edits the selected stop's colour.
    QMObjectController *stops = &m_control->colorsController();
    // Looks the stop up on each call, so the answer follows the selection; null when no stop is
    // selected.
    makeColorPickerPopover(m_colorButton, m_control, [this]() -> QMLibraryItemPtr {
        const auto stop = m_control->selectedStop();
        return stop ? stop->color() : nullptr;
    });
    new QMBinding(m_colorButton, stops, QMObjectController::selectionPrefix() + QStringLiteral("color"), [this](const qm::Value &) {
        pickedColorDidChange();
        // With no stop selected the button keeps its last colour.
        if (const auto stop = m_control->selectedStop())
            m_colorButton->setColor(QMGradient::colorOfItem(stop->color()));
    });
    // Without a controller there is no thumbnail to follow, so the preview gets no binding.
    if (gradientController)
        new QMBinding(m_output, gradientController, QMObjectController::selectionPrefix() + QStringLiteral("thumbnail"),
                      [this](const qm::Value &) {
                          m_output->setGradient(m_control->gradient());
                          if (const auto stop = m_control->selectedStop())
                              m_colorButton->setColor(QMGradient::colorOfItem(stop->color()));
                      });
}
