// The gallery's top band: gradient previews, the bitmap, icon and image-cell views, and the
// drop-down, colour-model and image-selector pop-ups.
#include "ControlGallery.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMBitmapView.h"
#include "ui/controls/QMDropDownButtonCell.h"
#include "ui/controls/QMGradientOutputView.h"
#include "ui/controls/QMGradientPreviewView.h"
#include "ui/controls/QMIconView.h"
#include "ui/controls/QMImageCellWithColorSpace.h"
#include "ui/controls/QMImageSelectorPopUpButton.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMPopUpButtonCellColorMode.h"
#include "ui/controls/ControlTestSupport.h"

namespace {

// An image cell standing on its own, as a table row would draw it.
class ImageCellHost : public QMControlView {
public:
    using QMControlView::QMControlView;
    bool isFlipped() const override { return true; }
    // Hands the cell the whole bounds as its frame and ignores the changed area it is given, so a
    // partial repaint still draws the full cell.
    void drawControl(qm::DrawingContext &context, const qm::Rect &) const override
    {
        cell.drawInteriorWithFrame(context, bounds());
    }
    // Public because the cell is no widget: the gallery sets its document and picture directly on
    // it, through the host.
    QMImageCellWithColorSpace cell;
};

// Four coloured quarters, 40 × 30 points: red, green, blue, and half-transparent black.
qm::Image galleryQuarters()
{
    // Two rows of two 20 × 15 tiles cover the 40 × 30 bitmap without gap or overlap. So the last
    // tile, with its alpha of 0.5, does not lie over another tile's colour.
    auto context = qm::DrawingContext::makeBitmap(40, 30);
    const struct {
        qm::Rect r;
        qm::Color c;
    } quarters[] = {{{0, 15, 20, 15}, qm::Color::rgb(1, 0, 0)},
                    {{20, 15, 20, 15}, qm::Color::rgb(0, 0.6, 0)},
                    {{0, 0, 20, 15}, qm::Color::rgb(0, 0, 1)},
                    {{20, 0, 20, 15}, qm::Color::rgb(0, 0, 0, 0.5)}};
    for (const auto &quarter : quarters) {
        context->setFillColor(quarter.c);
        context->fillRect(quarter.r);
    }
    return context->makeImage();
}

} // namespace

// Needs m_document to be set, since its library is used at once. Each widget gets the gallery as
// its parent, which deletes it; m_controls only points to it. The band runs from x 20 to 738 and
// ends at y 54.
void ControlGallery::addPreviewsAndPopUps()
{
    // Files the widget in m_controls under its object name, so a name used twice would leave only
    // the later widget there. It returns the widget in its own type, which lets a call such as
    // setGradient() follow directly.
    const auto put = [this](const QString &name, auto *widget, QRect frame) {
        widget->setObjectName(name);
        widget->setGeometry(frame);
        m_controls[name] = widget;
        return widget;
    };
    // Writes up to 12 significant digits, so tag 2 of the colour models gives "event colorMode 2".
    // The connections below capture it by value because they outlive this function.
    const auto report = [this](const QString &name, double value) {
        emit reported(QStringLiteral("event %1 %2").arg(name).arg(value, 0, 'g', 12));
    };

    // A gradient from opaque orange to half-transparent blue, as a strip and as a disc.
    QMLibrary *library = m_document->library();
    auto orange = QMColor::colorWithName(QStringLiteral("Ember"), qm::Color::rgb(1, 0.5, 0), library);
    auto blue = QMColor::colorWithName(QStringLiteral("Haze"), qm::Color::rgb(0, 0.3, 1, 0.5), library);
    // setColors() takes a whole list, so the two colours are appended to a copy of the present
    // one; passing just the two would drop the others from it.
    QMLibraryItemList colors = library->colors();
    colors.insert(colors.end(), {orange, blue});
    library->setColors(colors);
    auto gradient = QMGradient::gradientWithName(QStringLiteral("Dusk"), {orange, blue}, {0, 1}, library);
    put(u"gradientPreview"_qs, new QMGradientPreviewView(this), {20, 16, 120, 24})->setGradient(gradient);
    auto *output = put(u"gradientOutput"_qs, new QMGradientOutputView(this), {150, 4, 50, 50});
    output->setDocument(m_document.get());
    output->setGradient(gradient);

    // The colour models, the picker's pop-up showing the first four characters of each.
    auto *models = put(u"colorModePopUp"_qs, new QMPopUpButtonCellColorMode(this), {220, 18, 70, 22});
    // The second number is the tag, which goes into the events and the geometry names. It runs one
    // ahead of the index: index 1 below is "RGB 0 to 255" with tag 2.
    models->setMenu(qmtest::menuOf({{"RGB 0 to 1", 1}, {"RGB 0 to 255", 2}, {"HEX #RRGGBB", 3}, {"RGB %", 4},
                                    {"HSB 0 to 1", 5}, {"HSB ° %", 6}}));
    models->selectItemAtIndex(1);
    // Connected after the first selection has been made, so that selection cannot send an event.
    connect(models, &QMPopUpButton::activated, this,
            [report](QAction *item) { report(u"colorMode"_qs, menuItemTag(item)); });
    // Where the menu's items are once it is open, for the end-to-end test.
    connect(models, &QMPopUpButton::menuOpened, this, [this](QMenu *menu) {
        // The 200 ms give the opened menu time to reach its place before it is measured. With the
        // menu as context object, the timer's function is not run if the menu is deleted first.
        QTimer::singleShot(200, menu, [this, menu] {
            for (QAction *item : menu->actions()) {
                // The rectangle is in the menu's own coordinates. Only its corner needs mapping to
                // the screen; width and height stay the same.
                const QRect r = menu->actionGeometry(item);
                const QPoint at = menu->mapToGlobal(r.topLeft());
                emit reported(QStringLiteral("geometry colorModeItem%1 %2 %3 %4 %5")
                                  .arg(menuItemTag(item))
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(r.width())
                                  .arg(r.height()));
            }
        });
    });

    auto *dropDown = put(u"dropDown"_qs, new QMDropDownButtonCell(this), {300, 18, 44, 22});
    dropDown->setMenu(qmtest::menuOf({{"Select All Uses", 0}, {"Replace…", 1}}));
    auto *dropDownDisabled = put(u"dropDownDisabled"_qs, new QMDropDownButtonCell(this), {350, 18, 44, 22});
    dropDownDisabled->setMenu(qmtest::menuOf({{"Select All Uses", 0}}));
    // The same control in its disabled state, 6 points to the right of the enabled one: that ends
    // at 300 + 44 = 344, this starts at 350.
    dropDownDisabled->setEnabled(false);

    // Made before the pop-up because setLabel() below needs it.
    auto *imageLabel = put(u"imageSelectorLabel"_qs, new QLabel(u"Image"_qs, this), {404, 21, 40, 16});
    auto *images = put(u"imageSelector"_qs, new QMImageSelectorPopUpButton(this), {446, 18, 110, 22});
    // Here tag and index agree, so index 1 is "Logo" with tag 1.
    images->setMenu(qmtest::menuOf({{"No Image", 0}, {"Logo", 1}}));
    images->selectItemAtIndex(1);
    images->setLabel(imageLabel);
    connect(images, &QMPopUpButton::activated, this,
            [report](QAction *item) { report(u"imageSelector"_qs, menuItemTag(item)); });

    // The same picture at its size in the bitmap view, scaled down in the image cell.
    const qm::Image quarters = galleryQuarters();
    // The 60 × 48 view has room for the 40 × 30 picture; the cell below is only 30 wide, so
    // fitting the width alone takes a factor of 0.75.
    put(u"bitmapView"_qs, new QMBitmapView(this), {570, 6, 60, 48})->setImage(quarters);
    auto *cell = put(u"imageCell"_qs, new ImageCellHost(this), {640, 10, 30, 40});
    cell->cell.setDocument(m_document.get());
    cell->cell.setObjectValue(quarters);
    // Gets no content here, so it shows what a newly made icon view draws.
    put(u"iconView"_qs, new QMIconView(this), {690, 6, 48, 48});
}
