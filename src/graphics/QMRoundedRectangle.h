/*
 * Declares a path graphic whose outline is computed on request from one radius and four corner
 * flags. The setters are the undoable way to change that state; archiving and copying have their
 * own entry points, which have to cover the same five fields.
 */
#pragma once

#include "graphics/QMPathGraphic.h"

// A rectangle whose corners are each rounded or square, with one corner radius. The outline
// follows the document's target: continuous corners for iOS 7 and later, circular quarter
// arcs otherwise.
class QMRoundedRectangle : public QMPathGraphic {
public:
    // Compares the exact type because directCopy creates a plain QMRoundedRectangle, which would
    // lose a subclass's type and added state. A subclass needs its own pair of overrides.
    bool hasDirectCopy() const override { return typeid(*this) == typeid(QMRoundedRectangle); }
    QMGraphic::Ptr directCopy(QMGraphicCopier &copier) const override;
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMRoundedRectangle>;

    static Ptr roundedRectangleWithCanvas(QMGraphicCanvas *canvas)
    {
        return makeWithCanvas<QMRoundedRectangle>(canvas);
    }
    static void registerArchiveClasses();

    // Whether the canvas's document targets iOS 7 or later (continuous corners); without a
    // document the target is OS X.
    bool usesIosRoundedCorners() const;

    QString defaultName() const override;

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    // The radius that fits the current size; it can be smaller than cornerRadius(), which returns
    // the stored value.
    double clampedCornerRadius() const;
    bool isTopLeftCornerRounded() const { return m_isTopLeftCornerRounded; }
    void setIsTopLeftCornerRounded(bool rounded);
    bool isTopRightCornerRounded() const { return m_isTopRightCornerRounded; }
    void setIsTopRightCornerRounded(bool rounded);
    bool isBottomLeftCornerRounded() const { return m_isBottomLeftCornerRounded; }
    void setIsBottomLeftCornerRounded(bool rounded);
    bool isBottomRightCornerRounded() const { return m_isBottomRightCornerRounded; }
    void setIsBottomRightCornerRounded(bool rounded);

    void insetByAmount(double amount) override;
    std::optional<qm::BezierPath> drawingPathInShape() const override;
    std::set<QString> styleProperties() const override;
    void takeStyleFromGraphic(const QMGraphic &other) override;
    void flipVertical(bool vertical, bool horizontal) override;
    const QMGraphicAttributeTable &classAttributes() const override;
    Limits propertyLimits() const override;
    void documentDidChangeCodeGenSetting() override;

    QString archiveClassName() const override { return QStringLiteral("QMRoundedRectangle"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    QMRoundedRectangle();
    void initWithCanvas(QMGraphicCanvas *canvas) override;

protected:
    // Hides the base version instead of overriding it, so the implementation has to call the base
    // one explicitly.
    void copyStateFrom(const QMRoundedRectangle &other, QMGraphicCopier &copier);

private:
    // Changes one flag with undo and change notices. Both strings are read as Latin-1, and key
    // must be the property's name in the KV table.
    void setCorner(bool &field, bool value, const char *key, const char *actionName,
                   void (QMRoundedRectangle::*setter)(bool));

    // These defaults hold for an object that was constructed but not initialised, and they match
    // what initWithCanvas sets. A new field here also has to be added to encodeWithCoder,
    // initWithCoder and copyStateFrom.
    double m_cornerRadius = 4;
    bool m_isTopRightCornerRounded = true;
    bool m_isTopLeftCornerRounded = true;
    bool m_isBottomRightCornerRounded = true;
    bool m_isBottomLeftCornerRounded = true;
};
