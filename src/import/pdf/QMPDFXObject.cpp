/*
 * Turns form and image XObjects into layers. A form is not scanned at the call: an operation
 * queued on the content later scans it as a nested content and hands the resulting root group to a
 * handler. An image is decoded at the call into a layer that is returned. Soft masks take the same
 * two routes, with the result becoming the mask of a new group.
 */
#include "import/pdf/QMPDFXObject.h"

#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFImage.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFStream.h"

namespace {

const QMPDFObject &xobjectEntry(const QMPDFStream &stream, const char *key)
{
    // Static, because the function returns a reference: a missing key must still yield an object
    // that outlives the call.
    static const QMPDFObject none;
    auto it = stream.dictionary().find(QString::fromLatin1(key));
    return it == stream.dictionary().end() ? none : it->second;
}

} // namespace

bool QMPDFXObject::isFormXObject(const QMPDFStream &stream)
{
    return xobjectEntry(stream, "Subtype").toString() == u"Form";
}

bool QMPDFXObject::isImageXObject(const QMPDFStream &stream)
{
    return xobjectEntry(stream, "Subtype").toString() == u"Image";
}

void QMPDFXObject::loadFormXObject(QMPDFContent &content, std::shared_ptr<QMPDFStream> form, FormHandler handler)
{
    if (!form || !isFormXObject(*form))
        return;
    // The closure owns the form and the handler, as it runs after this function has returned. The
    // state it reads from c is that of the moment it runs.
    content.addOperation([form = std::move(form), handler = std::move(handler)](QMPDFContent &c) {
        if (!c.canScanNestedStream(*form))
            return;
        const QMPDFObject &group = xobjectEntry(*form, "Group");
        bool transparency = group.value(QStringLiteral("S")).toString() == u"Transparency";
        if (transparency && group.value(QStringLiteral("K")).toInteger(0) != 0 && c.page())
            c.page()->reportUnsupportedFeature(QStringLiteral("Knockout Attribute"));
        QMPDFContent nested(form, c, false);
        // A transparency group is composited as a whole, so its content starts with neutral
        // settings. With a caller's fill opacity of 0.5, shapes inside paint at 1 and the root
        // gets 0.5 below; inheriting it as well would give 0.25.
        if (transparency) {
            nested.graphicsState()->setBlendMode(0);
            nested.graphicsState()->stroke()->setOpacity(1);
            nested.graphicsState()->fill()->setOpacity(1);
            nested.graphicsState()->setMask(nullptr);
        } else {
            nested.setShadow(c.shadow());
        }
        nested.scan();
        std::shared_ptr<QMPDFGroupLayer> root = nested.rootGroupLayer();
        // The form's BBox clips what it draws, flattened or not: the clip moves onto a group of
        // the root's sublayers, which the optimizer takes apart where it cuts nothing.
        if (root->clip()) {
            auto clipped = QMPDFGroupLayer::layer();
            clipped->setClip(root->clip());
            clipped->setSublayers(root->sublayers());
            root->setSublayers({std::move(clipped)});
        }
        root->setClip(nullptr);
        root->setOpacity(c.graphicsState()->fill()->opacity());
        handler(c, root, !transparency);
    });
}

std::shared_ptr<QMPDFImageLayer> QMPDFXObject::imageLayerFromImageXObject(QMPDFContent &content, QMPDFStream &image)
{
    return imageLayer(content, image, image.dictionary());
}

std::shared_ptr<QMPDFImageLayer> QMPDFXObject::imageLayer(QMPDFContent &content, QMPDFStream &image,
                                                          const QMPDFDictionary &dictionary)
{
    const std::optional<QMPDFColor> &fill = content.graphicsState()->fill()->solidColor();
    // The colour for stencil images; black stands in when the fill is not solid or yields no
    // colour.
    std::optional<qm::Color> stencil = fill ? fill->color() : std::nullopt;
    std::optional<qm::Image> decoded =
        QMPDFImage::imageFromStream(image, dictionary, content.page(), stencil.value_or(qm::Color::rgb(0, 0, 0)));
    auto layer = content.layerWithImage(decoded.value_or(qm::Image()));
    // The empty image served only to get a placed layer; clearing it marks the refusal while
    // callers still receive a layer.
    if (!decoded)
        layer->setImage(std::nullopt);
    else if (image.isJPEG() && QMPDFImage::isJPEGDataAssociatedWithImageDictionary(dictionary))
        layer->setJPEGData(image.data());
    auto interpolate = dictionary.find(QStringLiteral("Interpolate"));
    layer->setInterpolates(interpolate != dictionary.end() && interpolate->second.toInteger(0) != 0);
    return layer;
}

void QMPDFXObject::applyMaskXObject(QMPDFContent &content, std::shared_ptr<QMPDFStream> mask)
{
    if (mask && isFormXObject(*mask)) {
        // The flatten flag is ignored: a mask needs the root as one group.
        loadFormXObject(content, mask, [](QMPDFContent &c, std::shared_ptr<QMPDFGroupLayer> root, bool) {
            c.beginGroupWithMask(std::move(root));
        });
        return;
    }
    if (mask && isImageXObject(*mask)) {
        auto group = QMPDFGroupLayer::layer();
        group->mutableSublayers().push_back(imageLayerFromImageXObject(content, *mask));
        content.beginGroupWithMask(std::move(group));
        return;
    }
    // A null mask or another subtype still begins a group.
    content.beginGroupWithMask(nullptr);
}
