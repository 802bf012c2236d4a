/*
 * Carries out the content operators for external objects, inline images, marked content and
 * shadings. Each handler pops its operands from the content, last one first, looks names up in the
 * resources and adds layers to the content. Marks form a stack: beginning a sequence pushes one
 * and may set the shadow or the placeholder state, and ending it pops the mark and clears what
 * that kind of mark sets. Form groups and shadings take the shadow in force when they are added.
 */
#include "import/pdf/QMPDFObjectOperators.h"

#include "foundation/PolygonClipper.h"
#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFGraphicsState.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFImage.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFMark.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFShading.h"
#include "import/pdf/QMPDFStream.h"
#include "import/pdf/QMPDFXObject.h"

namespace {

// Properties inline, or by name from the resources.
std::optional<QMPDFObject> popMarkProperties(QMPDFContent &content)
{
    QMPDFObject properties = content.popObject();
    // Names arrive as strings, while PDF strings arrive as data, so only a name is looked up.
    if (properties.isString())
        properties = content.resource(QStringLiteral("Properties"), properties.toString());
    if (!properties.isDictionary())
        return std::nullopt;
    return properties;
}

std::shared_ptr<QMPDFMark> topMark(QMPDFContent &content)
{
    // Null at the outermost level, where a new mark has no parent.
    return content.marks().empty() ? nullptr : content.marks().back();
}

std::shared_ptr<QMPDFMark> beginMark(QMPDFContent &content, const QString &tag, std::optional<QMPDFObject> properties)
{
    auto mark = QMPDFMark::markWithParent(topMark(content), tag, std::move(properties));
    content.marks().push_back(mark);
    return mark;
}

} // namespace

void QMPDFObjectOperators::loadXObject(QMPDFContent &content)
{
    QString name = content.popName();
    std::shared_ptr<QMPDFStream> xobject = content.resource(QStringLiteral("XObject"), name).toStream();
    // The name has been popped by now, so leaving early does not disturb the operands.
    if (!xobject || content.isXObjectHidden(*xobject))
        return;
    if (QMPDFXObject::isFormXObject(*xobject)) {
        QMPDFXObject::loadFormXObject(content, xobject,
                                      [](QMPDFContent &c, std::shared_ptr<QMPDFGroupLayer> root, bool flatten) {
                                          // A flattened form adds its sublayers directly; its root
                                          // group is dropped, and no shadow is set on it.
                                          if (flatten) {
                                              c.addLayers(root->sublayers());
                                              return;
                                          }
                                          root->setShadow(c.shadow());
                                          c.addLayer(std::move(root));
                                      });
    } else if (QMPDFXObject::isImageXObject(*xobject)) {
        content.addLayer(QMPDFXObject::imageLayerFromImageXObject(content, *xobject));
    }
}

void QMPDFObjectOperators::endInlineImage(QMPDFContent &content)
{
    std::shared_ptr<QMPDFStream> stream = content.popObject().toStream();
    if (!stream)
        return;
    QMPDFDictionary dictionary = QMPDFImage::expandedInlineImageDictionary(stream->dictionary());
    // A colour space by name comes from the resources unless it is a device space.
    auto space = dictionary.find(QStringLiteral("ColorSpace"));
    // The dictionary is a local copy, so replacing the entry leaves the stream's own dictionary
    // alone. Spaces given as arrays, and device names, stay as they are.
    if (space != dictionary.end() && space->second.isString() &&
        !QMPDFColorSpace::deviceColorSpaceForName(space->second.toString())) {
        space->second = content.resource(QStringLiteral("ColorSpace"), space->second.toString());
    }
    content.addLayer(QMPDFXObject::imageLayer(content, *stream, dictionary));
}

void QMPDFObjectOperators::markPoint(QMPDFContent &content)
{
    // The mark is not pushed, since a point encloses nothing; popping the tag still uses up the
    // operand.
    QMPDFMark::markWithParent(topMark(content), content.popName(), std::nullopt);
}

void QMPDFObjectOperators::markPointWithProperties(QMPDFContent &content)
{
    // The properties are the last operand, so they must be popped before the tag.
    std::optional<QMPDFObject> properties = popMarkProperties(content);
    QMPDFMark::markWithParent(topMark(content), content.popName(), std::move(properties));
}

void QMPDFObjectOperators::beginMarkedSequence(QMPDFContent &content)
{
    if (beginMark(content, content.popName(), std::nullopt)->isShadowPlaceholderMark())
        content.setIsBuildingShadowPlaceholder(true);
}

void QMPDFObjectOperators::beginMarkedSequenceWithProperties(QMPDFContent &content)
{
    // Kept apart from the resolved properties, because the optional content test below needs the
    // name itself.
    QMPDFObject operand = content.popObject();
    std::optional<QMPDFObject> properties = operand.isString()
                                                ? content.resource(QStringLiteral("Properties"), operand.toString())
                                                : operand;
    if (properties && !properties->isDictionary())
        properties.reset();
    auto mark = beginMark(content, content.popName(), std::move(properties));
    // Only properties given by name can hide content; an inline dictionary leaves the mark
    // visible.
    if (mark->tag() == u"OC" && operand.isString() && content.isOptionalContentHidden(operand.toString()))
        mark->setHidesContent(true);
    // Marks that carry no shadow leave the one in force untouched, so an ordinary sequence inside
    // a shadow mark keeps it.
    if (std::optional<qm::Shadow> shadow = mark->shadow(content.page()))
        content.setShadow(shadow);
}

void QMPDFObjectOperators::endMarkedSequence(QMPDFContent &content)
{
    std::shared_ptr<QMPDFMark> mark = topMark(content);
    // An end without a matching beginning is ignored.
    if (!mark)
        return;
    // The local pointer keeps the mark alive after the pop, for the tests that follow.
    content.marks().pop_back();
    if (mark->isShadowMark())
        content.setShadow(std::nullopt);
    if (mark->isShadowPlaceholderMark())
        content.setIsBuildingShadowPlaceholder(false);
}

void QMPDFObjectOperators::paintShading(QMPDFContent &content)
{
    QString name = content.popName();
    // The shading is loaded into a copy of the fill, so the fill in the graphics state is not
    // replaced by it.
    std::shared_ptr<QMPDFPaint> paint = content.graphicsState()->fill()->copy();
    const QMPDFObject shading = content.resource(QStringLiteral("Shading"), name);
    QMPDFShading::loadShading(content, shading, *paint);
    // The clip in force is the painted area; without a path, the shading's frame. A mesh
    // covers its own triangles and patches only.
    auto layer = std::dynamic_pointer_cast<QMPDFBezierLayer>(content.graphicsState()->finalizeClip());
    // The layer is null here when there is no clip or the clip is not a path; a mesh then covers
    // its whole outline.
    if (const std::optional<qm::BezierPath> &outline = paint->shadingOutline()) {
        std::optional<qm::BezierPath> covered =
            layer ? qm::pathFromIntersectionWithPath(*outline, layer->path()) : std::optional(*outline);
        // A mesh that can be turned into a group of layers is added as such and ends the operator.
        // Otherwise the covered outline becomes the path of a new layer, which is filled below
        // like other shadings.
        if (std::shared_ptr<QMPDFGroupLayer> picture = QMPDFShading::meshLayer(*paint, covered.value_or(qm::BezierPath()))) {
            picture->setShadow(content.shadow());
            content.addLayer(std::move(picture));
            return;
        }
        layer = QMPDFBezierLayer::layer();
        layer->setPath(covered ? std::move(*covered) : qm::BezierPath());
    }
    if (!layer) {
        layer = QMPDFBezierLayer::layer();
        qm::Rect frame = paint->gradientFrame();
        // A shading without a usable extent fills the whole content rectangle, since a null or
        // infinite frame gives no path to fill.
        if (frame.isNull() || frame.isInfinite())
            frame = content.rect();
        layer->setPath(qm::BezierPath::rect(frame));
    }
    // The paint is handed over here, so its outline and frame have to be read before this step.
    layer->setFill(std::move(paint));
    layer->setShadow(content.shadow());
    content.addLayer(std::move(layer));
}
