/*
 * Describes a shadow as a handful of editable values and one drawing shadow derived from them. The
 * public setters register undo, store the value and go through update(), which refreshes
 * nsShadow(). The private functions do only parts of that work: the store functions leave out undo
 * and the rebuild, so they belong inside a setter.
 */
#pragma once

#include <memory>

#include "library/QMLibraryItem.h"
#include "platform/Shadow.h"
#include "platform/Size.h"

class QMShadow;
using QMShadowPtr = std::shared_ptr<QMShadow>;

// A library shadow (expression type 7): a library colour, offsets on half points, a blur
// radius in 0…100 and an opacity in 0…1 that multiplies the colour's alpha. nsShadow() is
// the ready drawing shadow, rebuilt after every change.
class QMShadow : public QMLibraryItem {
public:
    QM_KV_OBJECT

    static QMShadowPtr shadowWithName(const QString &name, const QMLibraryItemPtr &color, double xOffset,
                                      double yOffset, double blurRadius, double opacity, QMLibrary *library);
    // For the unarchiver.
    QMShadow();

    static QString defaultName() { return QStringLiteral("Shadow"); }
    QString archiveClassName() const override { return QStringLiteral("QMShadow"); }
    int type() const override { return 7; }

    const QMLibraryItemPtr &color() const { return m_color; }
    void setColor(const QMLibraryItemPtr &color);
    double xOffset() const { return m_xOffset; }
    void setXOffset(double value);
    double yOffset() const { return m_yOffset; }
    void setYOffset(double value);
    qm::Size offset() const { return {m_xOffset, m_yOffset}; }
    void setOffset(qm::Size offset);
    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double value);
    double opacity() const { return m_opacity; }
    void setOpacity(double value);
    // Refers to the member itself, whose contents change with the next update(); copy it to keep a
    // value.
    const qm::Shadow &nsShadow() const { return m_nsShadow; }

    // Registers no undo. It is also needed when the colour item itself changes, since that runs no
    // setter here.
    void update() override;
    QMLibraryItemSet usedLibraryItems() const override;
    void replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement) override;
    QMLibraryItemPtr importedToLibrary(QMLibrary *library, bool forceAdd) override;
    bool isEquivalentTo(const QMLibraryItem &other) const override;
    void drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect) override;
    qm::Image thumbnail() override;

    // A change of "color" is one library change batch.
    void willChangeValueForKey(const QString &key) override;
    void didChangeValueForKey(const QString &key) override;

    static double matchFitnessBetweenShadow1(const qm::Shadow &shadow1, const qm::Shadow &shadow2);

    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    void setNsShadow(const qm::Shadow &shadow);
    void storeXOffset(double value);
    void storeYOffset(double value);

    // Held as a general library item; update() reads it through QMColor::asColor() and draws no
    // colour if that gives null.
    QMLibraryItemPtr m_color;
    // Both offsets are multiples of 0.5, because only the store functions write them after
    // construction.
    double m_xOffset = 0;
    double m_yOffset = 0;
    double m_blurRadius = 0;
    double m_opacity = 1;
    // Stays at none() until the first update(), which the constructor does not call.
    qm::Shadow m_nsShadow = qm::Shadow::none();
};
