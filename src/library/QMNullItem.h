#pragma once

#include "library/QMLibraryItem.h"

// The one item that stands for "none" in every item-valued attribute. There is exactly one
// instance per process; decoding one yields that instance.
class QMNullItem : public QMLibraryItem {
public:
    QM_KV_OBJECT

    static std::shared_ptr<QMNullItem> nullItem();

    QString archiveClassName() const override { return QStringLiteral("QMNullItem"); }
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    std::shared_ptr<qm::Archivable> awakeAfterUsingCoder(qm::KeyedUnarchiver &coder) override;
    // Read back, it is the shared instance.
    QMLibraryItemPtr directCopy() const override { return nullItem(); }

    QString description() const override { return QStringLiteral("QMNullItem"); }
    void drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect) override;
    qm::Image thumbnail() override;
    bool isNull() const override { return true; }
    bool isEquivalentTo(const QMLibraryItem &other) const override { return other.isNull(); }

    // Only for the archive registry: a throw-away object that decoding replaces.
    QMNullItem();
};
