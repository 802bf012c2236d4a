/*
 * Fills three image wells from the edited library image and writes a well's new content back to
 * the selected images. updateImageWells() is the one path from model to wells: it runs when the
 * popover opens, when the bound thumbnail changes and after each attempt to set a bitmap.
 * setImageWithScale() goes the other way: it builds a resource from the well, checks its size
 * against the images' other scales and only then changes them. A refusal goes through showAlert(),
 * which disables the name field and the wells until the alert is finished.
 */
#include "ui/inspectors/QMImageViewController.h"

#include <cmath>

#include <QLabel>
#include <QLineEdit>

#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMAlert.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMImageView.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPopover.h"

namespace {

constexpr int kImageEditorWidth = 252;

// Allows a remainder below 0.001: 200 pixels at scale 2 leave 0 and pass, 201 leave 1 and fail.
bool divisibleBy(double pixels, double scale)
{
    return std::fmod(pixels, scale) < 0.001;
}

} // namespace

QMImageViewController::QMImageViewController(QMObjectController *imageController, QMDocument *document,
                                             QWidget *popoverParent)
    : QMLibraryItemEditor(imageController, document, popoverParent)
{
    setObjectName(QStringLiteral("imageEditor"));
    popover()->setObjectName(QStringLiteral("imageEditorPopover"));
    popover()->setWindowTitle(QStringLiteral("Image Editor"));
    resize(kImageEditorWidth, 126);
    m_nameField = makeNameField(QRect(10, 8, kImageEditorWidth - 20, 22));
    for (int scale = 1; scale <= 3; ++scale) {
        auto *well = new QMImageView(this);
        well->setObjectName(QStringLiteral("imageWell%1x").arg(scale));
        // Steps of 80 put the wells at x 10, 90 and 170; the last ends at 242, which leaves the
        // same margin of 10 on the right as on the left.
        well->setGeometry(10 + (scale - 1) * 80, 38, 72, 64);
        auto *label = new QLabel(QStringLiteral("%1×").arg(scale), this);
        label->setGeometry(10 + (scale - 1) * 80, 104, 72, 16);
        label->setAlignment(Qt::AlignHCenter);
        connect(well, &QMImageView::activated, this, [this, well] { setImageWithScale(well); });
        m_wells[scale - 1] = well;
        // An empty well says so in the window's text, where the library's placeholder picture
        // would set it in small grey.
        auto *empty = new QLabel(QStringLiteral("No Image"), well);
        empty->setObjectName(QStringLiteral("emptyWellCaption"));
        empty->setGeometry(well->rect());
        empty->setAlignment(Qt::AlignCenter);
        // The caption covers the whole well, so it must let the mouse through for the well to get
        // its clicks.
        empty->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_emptyCaptions[scale - 1] = empty;
    }
    // Without a controller there is no binding, and the wells are refreshed only by the direct
    // calls to updateImageWells().
    if (imageController)
        // The thumbnail changes with the bitmaps.
        new QMBinding(this, imageController, QMObjectController::selectionPrefix() + QStringLiteral("thumbnail"),
                      [this](const qm::Value &) { updateImageWells(); });
}

QMImageViewController::~QMImageViewController() = default;

void QMImageViewController::popoverWillShow()
{
    m_nameField->setFocus(Qt::OtherFocusReason);
    updateImageWells();
}

void QMImageViewController::updateImageWells()
{
    // An edited item that is no QMImage gives null here, and the three wells are then shown empty.
    const auto image = std::dynamic_pointer_cast<QMImage>(editedItem());
    for (int scale = 1; scale <= 3; ++scale) {
        QMImageView *well = m_wells[scale - 1];
        const auto resource = image ? image->imageResourceWithScale(scale) : nullptr;
        m_emptyCaptions[scale - 1]->setVisible(!resource);
        // Scale 1 shows bitmapImage(), while 2 and 3 take the bitmap without scaling.
        const qm::Image shown = !resource ? qm::Image()
                                : scale == 1 ? resource->bitmapImage()
                                             : resource->bitmapImageWithoutScaling();
        well->setImage(shown.isNull() ? QImage() : qm::toQImage(shown));
        well->setToolTip(toolTipForSelectedImageWithScale(scale));
    }
}

QString QMImageViewController::toolTipForSelectedImageWithScale(int scale) const
{
    const auto image = std::dynamic_pointer_cast<QMImage>(editedItem());
    if (!image || !image->hasImageWithScale(scale))
        return QStringLiteral("No Image for %1× Displays").arg(scale);
    const auto resource = image->imageResourceWithScale(scale);
    QStringList lines;
    // The file name is optional; without one the tip is just the pixel size, such as "200 × 100".
    if (resource && !resource->filename().isEmpty())
        lines << resource->filename();
    lines << QStringLiteral("%1 × %2").arg(resource ? resource->pixelsWide() : 0).arg(resource ? resource->pixelsHigh() : 0);
    return lines.join(QChar(13));
}

// Reads the well first, then checks the size against each selected image, and changes the images
// last. A refusal on the way therefore leaves all of them as they were.
void QMImageViewController::setImageWithScale(QMImageView *well)
{
    // The scale comes from the well's place in m_wells, so the third well means 3. A well that is
    // not in the array counts as scale 1.
    int scale = 1;
    for (int s = 1; s <= 3; ++s)
        if (m_wells[s - 1] == well)
            scale = s;
    // Stays null when the well has neither a file nor an image, which the last loop takes as an
    // order to remove this scale.
    std::shared_ptr<QMImageResource> resource;
    if (well->url().isValid() && !well->url().isEmpty()) {
        resource = QMImageResource::imageWithUrl(well->url().toLocalFile(), scale);
        // A file that cannot be decoded (kept bytes without pixels) is no cleared well: the
        // bitmap of that scale stays.
        if (!resource || resource->pixelsWide() <= 0 || resource->pixelsHigh() <= 0) {
            showAlert(QStringLiteral("Cannot open the image."), well->url().toLocalFile());
            // Puts the wells back to what the model holds, since the model was not touched.
            updateImageWells();
            return;
        }
    } else if (!well->image().isNull()) {
        resource = QMImageResource::imageWithImage(qm::imageFromQImage(well->image()), scale);
    }
    std::vector<std::shared_ptr<QMImage>> items;
    for (const auto &object : itemController()->selectedObjects())
        if (auto image = std::dynamic_pointer_cast<QMImage>(object))
            items.push_back(image);
    if (resource) {
        // Sizes are compared in points: 200 × 100 pixels at scale 2 make 100 × 50, which fits a 1×
        // bitmap of 100 × 50 pixels.
        const double width = resource->pixelsWide() / double(scale);
        const double height = resource->pixelsHigh() / double(scale);
        for (const auto &image : items)
            for (const auto &other : image->imageResources()) {
                const double s = other->scale();
                // The bitmap already at this scale sets no limit, so an image with no other scale
                // accepts any size.
                if (QMImageResource::isSameScale(s, scale))
                    continue;
                if (std::abs(other->pixelsWide() / s - width) < 0.001 && std::abs(other->pixelsHigh() / s - height) < 0.001)
                    continue;
                QString text;
                // The wanted size is derived from the other bitmap: beside 100 × 50 pixels at 1×,
                // a 2× bitmap has to be 200 × 100. If the other bitmap does not divide by its own
                // scale, as 101 pixels at 2×, its size in points is not whole, and the text names
                // that bitmap as the obstacle instead.
                if (divisibleBy(other->pixelsWide(), s) && divisibleBy(other->pixelsHigh(), s))
                    text = QStringLiteral("Your image is %1 pixels wide and %2 pixels high.\nIt has to be (%3 × %4) pixels "
                                          "to be compatible with images of other sizes.")
                               .arg(resource->pixelsWide())
                               .arg(resource->pixelsHigh())
                               .arg(std::round(other->pixelsWide() * scale / s), 0, 'f', 0)
                               .arg(std::round(other->pixelsHigh() * scale / s), 0, 'f', 0);
                else
                    text = QStringLiteral("The image@%1x's dimensions (%2 × %3 pixels) are not divisible by %4. It has to "
                                          "be divisible if you want to add image in another size.")
                               .arg(s, 0, 'f', 0)
                               .arg(other->pixelsWide())
                               .arg(other->pixelsHigh())
                               .arg(s, 0, 'f', 0);
                showAlert(QStringLiteral("Image has wrong resolution."), text);
                updateImageWells();
                // The first mismatch ends the action, so one alert is shown even if several
                // bitmaps disagree.
                return;
            }
    }
    for (const auto &image : items) {
        if (resource)
            image->addImageResource(resource);
        else if (const auto old = image->imageResourceWithScale(scale))
            image->removeImageResource(old);
    }
    updateImageWells();
}

void QMImageViewController::showAlert(const QString &message, const QString &informative)
{
    // The controller owns the alert; assigning a new one destroys the one before.
    m_alert = QMAlert::alert(window());
    m_alert->setText(message);
    m_alert->setInformativeText(informative);
    m_alert->setStandardButtons(QMessageBox::Ok);
    // A sheet: the name field and the wells wait for it.
    interfaceItemsWillBeEnabled(false);
    connect(m_alert.get(), &QMessageBox::finished, this, [this] { interfaceItemsWillBeEnabled(true); });
    m_alert->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the callers go on to reset the wells while the alert is still up.
    // The controls come back through the finished signal, whichever button or key closes it.
    m_alert->open();
}

void QMImageViewController::interfaceItemsWillBeEnabled(bool enabled)
{
    m_nameField->setEnabled(enabled);
    for (QMImageView *well : m_wells)
        well->setEnabled(enabled);
}
