#pragma once

#include <QHash>

#include "bytecode/INKInterpreterContext.h"
#include "platform/Object.h"
#include "platform/Value.h"

class QMDocument;

// The document's own answers to compiled drawing, for drawing without a document renderer:
// library items by identifier from the live library and nested symbols by provider key
// through the document's providers. Main thread only (it reads the model); lives for one
// drawing and hands out the same object for a name every time, so identity comparisons in
// the bytecode hold.
class QMLiveDocumentInterpreterContext : public qm::Object, public INKInterpreterContext {
public:
    explicit QMLiveDocumentInterpreterContext(QMDocument &document) : m_document(document) {}

    INKColorRef colorWithName(const QString &name) override;
    INKGradientRef gradientWithName(const QString &name) override;
    std::optional<INKShadowObject> shadowWithName(const QString &name) override;
    INKImageRef imageWithName(const QString &name, qm::DrawingContext &context, bool flipped, double displayScale,
                              qm::ColorSpace colorSpace) override;
    double pixelDensityOfImageWithName(const QString &name, double displayScale) override;
    void drawSymbolWithIdentifier(const QString &identifier, qm::DrawingContext &context, qm::ColorSpace colorSpace,
                                  const INKParameterValues &parameters, double displayScale, bool flipped) override;

    // Parameter values between the document's form (plain values and library items) and the
    // interpreter's; what the interpreter hands a nested symbol comes back unchanged.
    static INKParameterValues interpreterValues(const std::map<QString, qm::Value> &values, double displayScale);
    static std::map<QString, qm::Value> documentValues(const INKParameterValues &values);

private:
    QMDocument &m_document;
    QHash<QString, INKColorRef> m_colors;
    QHash<QString, INKGradientRef> m_gradients;
    QHash<QString, INKImageRef> m_images;
};
