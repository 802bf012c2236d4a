#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "library/QMLibraryItem.h"
#include "platform/Color.h"

class QMColor;
using QMColorPtr = std::shared_ptr<QMColor>;

// A library colour (expression type 5): plain (its own value), system (a named colour of
// OS X and/or iOS; not editable) or derived (its parent's colour through one operation and
// an amount, following every change of the parent). nsColor() is what everything draws
// and generates with.
class QMColor : public QMLibraryItem {
public:
    QM_KV_OBJECT

    enum Operation {
        OperationHighlight = 0,
        OperationShadow = 1,
        OperationAlpha = 2,
        OperationSaturation = 3,
        OperationHue = 4,
        OperationBrightness = 5,
        OperationNone = 6,
    };
    enum OperatingSystemBits { OSX = 1, IOS = 2 };

    // None without a colour value.
    // The item as a colour; null for any other item or none.
    static QMColor *asColor(const QMLibraryItemPtr &item) { return dynamic_cast<QMColor *>(item.get()); }
    static QMColorPtr make(const QString &name, const std::optional<qm::Color> &color, int operatingSystem,
                           QMLibrary *library);
    static QMColorPtr colorWithName(const QString &name, const qm::Color &color, QMLibrary *library);
    // None when the name is no system colour of those operating systems.
    static QMColorPtr systemColorWithName(const QString &name, int operatingSystem, QMLibrary *library);
    static std::optional<qm::Color> nsColorWithName(const QString &name, int operatingSystem);
    // The ten system colours a new library starts with, in order.
    static const QStringList &librarySystemColorNames();
    // What a shadow or gradient step read without its colour shows: the alert red (a system
    // colour, so generated code names the platform's red).
    static QMColorPtr alertColorForReading();

    // For the unarchiver.
    QMColor();

    static QString defaultName() { return QStringLiteral("Color"); }
    // Plain colours (not derived) copy directly.
    QMLibraryItemPtr directCopy() const override;
    QString archiveClassName() const override { return QStringLiteral("QMColor"); }
    int type() const override { return 5; }

    int operation() const { return m_operation; }
    void setOperation(int operation);
    double operationAmount() const { return m_operationAmount; }
    void setOperationAmount(double amount);
    int operatingSystem() const { return m_operatingSystem; }
    void setOperatingSystem(int operatingSystem) { m_operatingSystem = operatingSystem; }
    const QMLibraryItemPtr &parentColor() const { return m_parentColor; }
    void setParentColor(const QMLibraryItemPtr &parent);
    const qm::Color &basicNSColor() const { return m_basicNSColor; }
    void setBasicNSColor(const qm::Color &color);
    const qm::Color &nsColor() const { return m_nsColor; }
    void setGuessedOperationOrNsColorWhileSettingParentColor(const QMLibraryItemPtr &parent);

    bool isDerived() const;
    bool isSystem() const { return m_operatingSystem != 0; }
    bool isEditable() const override { return !isSystem(); }
    int usage() const override;
    // The computed colour's components × 255, truncated, packed red first.
    std::uint32_t valueKey() const;

    qm::Color nsColorWithHighlight(double amount) const;
    qm::Color nsColorWithShadow(double amount) const;
    qm::Color nsColorWithAlphaComponent(double amount) const;
    qm::Color nsColorWithSaturation(double amount) const;
    qm::Color nsColorWithHue(double amount) const;
    qm::Color nsColorWithBrightness(double amount) const;
    // Makes the computed colour the fill and stroke colour.
    void set(qm::DrawingContext &context) const;

    bool isTransitivelyDerivedFromColor(const QMLibraryItem &color) const;
    bool isValidParentColor(const QMLibraryItemPtr &candidate) const;

    void update() override;
    QMLibraryItemSet usedLibraryItems() const override;
    void replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement) override;
    QMLibraryItemPtr importedToLibrary(QMLibrary *library, bool forceAdd) override;
    bool isEquivalentTo(const QMLibraryItem &other) const override;
    std::size_t equivalenceHash() const override;
    void drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect) override;
    qm::Image thumbnail() override;
    QString description() const override { return name(); }

    static double matchFitnessBetweenColor1(const qm::Color &color1, const qm::Color &color2);
    static void getBestOperation(int *operation, double *amount, const qm::Color &baseColor,
                                 const qm::Color &derivedColor);
    static double matchFitnessWithHueBetweenColor1(const qm::Color &color1, const qm::Color &color2);

    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    void setNsColor(const qm::Color &color);

    int m_operation = 0;
    int m_operatingSystem = 0;
    QMLibraryItemPtr m_parentColor;
    double m_operationAmount = 0.5;
    qm::Color m_basicNSColor = qm::Color::rgb(0, 0, 0, 1);
    qm::Color m_nsColor = qm::Color::rgb(0, 0, 0, 1);
};
