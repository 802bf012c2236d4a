#pragma once

#include <functional>
#include <memory>

#include "import/pdf/QMPDFObject.h"

class QMPDFContent;
class QMPDFGroupLayer;
class QMPDFImageLayer;
class QMPDFStream;

// Form and image XObjects of a content's resources, and XObjects used as soft masks. Forms are
// scanned as nested contents after the operator that drew them.
class QMPDFXObject {
public:
    static bool isFormXObject(const QMPDFStream &stream);
    static bool isImageXObject(const QMPDFStream &stream);

    // flatten: the form is no transparency group, so its layers join the caller's.
    using FormHandler = std::function<void(QMPDFContent &, std::shared_ptr<QMPDFGroupLayer>, bool flatten)>;
    static void loadFormXObject(QMPDFContent &content, std::shared_ptr<QMPDFStream> form, FormHandler handler);
    // The image in a layer on the unit square of the current transform, with its JPEG data
    // when the stream holds a plain JPEG; a layer without image when the image is refused.
    // Inline images pass their dictionary spelt out.
    static std::shared_ptr<QMPDFImageLayer> imageLayerFromImageXObject(QMPDFContent &content, QMPDFStream &image);
    static std::shared_ptr<QMPDFImageLayer> imageLayer(QMPDFContent &content, QMPDFStream &image,
                                                       const QMPDFDictionary &dictionary);
    // Begins a group masked by the form's layers (or the image's), or by nothing.
    static void applyMaskXObject(QMPDFContent &content, std::shared_ptr<QMPDFStream> mask);
};
