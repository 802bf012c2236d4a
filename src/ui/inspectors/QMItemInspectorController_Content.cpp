#include "ui/inspectors/QMItemInspectorController.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include <QSignalBlocker>

#include "ui/controls/QMBinding.h"
#include "ui/controls/QMFontFacePopUpButton.h"
#include "ui/controls/QMFontFamilyPopUpButton.h"
#include "ui/controls/QMFontSelectionController.h"
#include "ui/controls/QMFontSizePopUpButton.h"
#include "ui/controls/QMSegmentedControl.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/QMInspectorTextView.h"
#include "ui/inspectors/QMInspectorView.h"
#include "ui/inspectors/QMSegmentedCellPictureProvider.h"

int QMItemInspectorController::addContentControls()
{
    const QString &id = m_identifier;
    // The control is usable only while the boolean key holds for every inspected object.
    const auto enableWhen = [this](QWidget *control, const QString &key) {
        addBinding(control, key, [](QWidget *c, const qm::Value &value) { c->setEnabled(value.toBool()); },
                   booleanBindingOptions(), [](QWidget *, QMBinding *) {});
    };
    // The section is usable and takes part only while the boolean key holds for every
    // inspected object.
    const auto appliesWhen = [this](const QString &key) {
        addBinding(m_view, key, [](QWidget *view, const qm::Value &value) {
            view->setEnabled(value.toBool());
            static_cast<QMInspectorView *>(view)->setApplies(value.toBool());
        }, booleanBindingOptions(), [](QWidget *, QMBinding *) {});
    };
    // Segments titled by their labels, standing for these values of the key; none is selected
    // while the objects differ.
    const auto addLabelSegments = [this](const QString &key, const QStringList &labels, std::vector<int> modelValues, int y) {
        auto *segments = new QMSegmentedControl(m_view);
        segments->setObjectName(key);
        segments->setProperty("qmGeometryName", key);
        const double width = 228.0 / double(labels.size());
        std::vector<QMSegmentedControl::Segment> list(std::size_t(labels.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].width = width;
            list[i].label = labels[qsizetype(i)];
        }
        segments->setSegments(std::move(list));
        segments->setGeometry(16, y, 232, 22);
        bindSegmentsToValues(segments, key, std::move(modelValues));
        return segments;
    };

    if (id == QLatin1String("QMControlPointInspector")) {
        // The selected points of the bezier being edited, in display coordinates.
        addNumberField(QStringLiteral("X"), QStringLiteral("displayControlPointX"), 16, 8, 110);
        addNumberField(QStringLiteral("Y"), QStringLiteral("displayControlPointY"), 134, 8, 110);
        return 36;
    }
    if (id == QLatin1String("QMTextSettingsInspector"))
        return addTextSettingsControls();
    if (id == QLatin1String("QMTextContentInspector")) {
        // One line high for a one-line text, so that the font rows below stay in view; the
        // section grows with more lines, up to five.
        QMInspectorTextView *text = addTextView(QStringLiteral("text"), 16, 8, 228, 5);
        text->setProperty("qmGeometryName", QStringLiteral("text"));
        return 8 + text->parentWidget()->height() + 8;
    }
    if (id == QLatin1String("QMFillGradientInspector")) {
        // The model numbers the layouts angle 0, radial 1, two-point 2.
        addLabelSegments(QStringLiteral("fillGradientType"),
                         {QStringLiteral("Angle"), QStringLiteral("Radial"), QStringLiteral("Two-Point")}, {0, 1, 2}, 8);
        enableWhen(addNumberField(QStringLiteral("A"), QStringLiteral("fillGradientAngle"), 16, 36, 110),
                   QStringLiteral("hasAngleGradientAsFill"));
        enableWhen(addNumberField(QStringLiteral("R1"), QStringLiteral("fillGradientStartRadius"), 16, 62, 110),
                   QStringLiteral("hasRadialGradientAsFill"));
        enableWhen(addNumberField(QStringLiteral("R2"), QStringLiteral("fillGradientEndRadius"), 134, 62, 110),
                   QStringLiteral("hasRadialGradientAsFill"));
        // Only a gradient fill has a layout to edit; for any other fill the section goes.
        appliesWhen(QStringLiteral("isFillGradient"));
        return 90;
    }
    if (id == QLatin1String("QMFillPatternInspector")) {
        // The model numbers the placements once 0, tiled with the shape 1, tiled with the canvas 2.
        addLabelSegments(QStringLiteral("fillPatternType"),
                         {QStringLiteral("Once"), QStringLiteral("Tile Shape"), QStringLiteral("Tile Canvas")}, {0, 1, 2}, 8);
        addNumberField(QStringLiteral("X"), QStringLiteral("displayFillPatternOffsetX"), 16, 36, 110);
        addNumberField(QStringLiteral("Y"), QStringLiteral("displayFillPatternOffsetY"), 134, 36, 110);
        appliesWhen(QStringLiteral("isFillPattern"));
        return 64;
    }
    if (id == QLatin1String("QMStylebookInspector")) {
        // The names the Stylebook's code is generated with.
        const std::pair<const char *, const char *> rows[] = {
            {"Name", "stylebookName"}, {"Project", "projectName"}, {"Author", "authorName"}, {"Company", "companyName"}};
        // The fields start after the widest caption, at the panel's font.
        int captionWidth = 52;
        for (const auto &row : rows)
            captionWidth = std::max(captionWidth, m_view->fontMetrics().horizontalAdvance(QString::fromLatin1(row.first)) + 2);
        const int fieldX = 16 + captionWidth + 2;
        int y = 8;
        for (const auto &[caption, key] : rows) {
            addCaption(QString::fromLatin1(caption), 16, y + 3, captionWidth);
            // The Stylebook's name names its class: it must make an identifier.
            QMTextField *field = key == std::string_view("stylebookName")
                                     ? addNameField(QString::fromLatin1(key), fieldX, y, 244 - fieldX)
                                     : addTextField(QString::fromLatin1(key), fieldX, y, 244 - fieldX);
            field->setProperty("qmGeometryName", QString::fromLatin1(key));
            y += 26;
        }
        return y + 2;
    }
    return 0;
}

int QMItemInspectorController::addTextSettingsControls()
{
    const auto place = [](QWidget *control, const QString &name, int x, int y, int width) {
        control->setObjectName(name);
        control->setProperty("qmGeometryName", name);
        control->setGeometry(x, y, width, 22);
    };
    addCaption(QStringLiteral("Font"), 16, 11, 44);
    auto *family = new QMFontFamilyPopUpButton(m_view);
    place(family, QStringLiteral("fontFamily"), 62, 8, 182);
    auto *face = new QMFontFacePopUpButton(m_view);
    place(face, QStringLiteral("fontFace"), 62, 34, 182);
    addCaption(QStringLiteral("Size"), 16, 63, 44);
    QMTextField *sizeField = addNumberField(QString(), QStringLiteral("fontSize"), 62, 60, 56);
    auto *sizes = new QMFontSizePopUpButton(m_view);
    place(sizes, QStringLiteral("fontSizes"), 124, 60, 120);
    sizes->setSizeTextField(sizeField);
    // The controller lives and goes with the section's pop-ups.
    auto *fonts = new QMFontSelectionController(family);
    fonts->setPopUps(family, face, sizes);
    // The pop-ups keep their own bindings; they end with the section's.
    QPointer<QMFontSelectionController> fontsGuard(fonts);
    QPointer<QMFontSizePopUpButton> sizeGuard(sizes);
    m_bindingSpecs.push_back({selectionKeyPath(QStringLiteral("font")), [this, fontsGuard, sizeGuard](QMSelectingArrayController *controller) {
        if (fontsGuard)
            fontsGuard->bind(controller, selectionKeyPath(QStringLiteral("font")), m_bindings);
        if (sizeGuard)
            sizeGuard->bind(controller, selectionKeyPath(QStringLiteral("fontSize")), m_bindings);
    }});

    addCaption(QStringLiteral("Color"), 16, 89, 44);
    addLibraryPopUp(QStringLiteral("fontColor__VAR"), kColors | kColorPalette | kVariables, 62, 86, 114);
    addLibraryWell(QStringLiteral("fontColor__VAR"), true, 184, 85, 60);

    // Segments in picture order; the model numbers alignments left 0, right 1, centre 2
    // and top 0, middle 1, bottom 2.
    addPictureSegments(QStringLiteral("horizontalAlignment"), QMSegmentedCellPictureProvider::textHorizontalAlignment(), {0, 2, 1},
                       16, 114);
    addPictureSegments(QStringLiteral("verticalAlignment"), QMSegmentedCellPictureProvider::textVerticalAlignment(), {0, 1, 2},
                       134, 114);

    // How far the text keeps from the shape's edges.
    addCaption(QStringLiteral("Insets"), 16, 145, 44);
    addNumberField(QStringLiteral("H"), QStringLiteral("textInsetHorizontal"), 62, 142, 88);
    addNumberField(QStringLiteral("V"), QStringLiteral("textInsetVertical"), 156, 142, 88);
    return 170;
}
