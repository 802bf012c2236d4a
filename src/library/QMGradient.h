#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "library/QMGradientLinearityStep.h"
#include "library/QMGradientStep.h"
#include "library/QMLibraryItem.h"
#include "platform/Gradient.h"

class QMGradient;
using QMGradientPtr = std::shared_ptr<QMGradient>;

// A library gradient (expression type 6): two or more colour steps (library colours at
// locations 0…1) and one linearity step (midpoint) per gap between neighbouring steps in
// location order. Colour steps are kept as an ordered list: steps at one location keep
// their order through every sort, save and load, so hard colour edges stay as drawn.
class QMGradient : public QMLibraryItem {
public:
    QM_KV_OBJECT

    using StepList = std::vector<std::shared_ptr<QMGradientStep>>;
    using LinearityList = std::vector<std::shared_ptr<QMGradientLinearityStep>>;
    static constexpr int kMaximumColorSteps = 128;

    // None (logged) when the counts differ or there are fewer than two colours: such a
    // gradient would draw nothing and could not be saved.
    static QMGradientPtr gradientWithName(const QString &name, const std::vector<QMLibraryItemPtr> &colors,
                                          const std::vector<double> &locations, QMLibrary *library);
    // For the unarchiver.
    QMGradient();

    static QString defaultName() { return QStringLiteral("Gradient"); }
    QString archiveClassName() const override { return QStringLiteral("QMGradient"); }
    int type() const override { return 6; }

    // In the order they were added.
    const StepList &mainColors() const { return m_mainColors; }
    void setMainColors(const StepList &steps);
    const LinearityList &linearitySteps() const { return m_linearitySteps; }
    void setLinearitySteps(const LinearityList &steps);

    // By location; steps at equal locations keep their list order.
    StepList sortedMainColors() const { return sortedColorSteps(m_mainColors); }
    static StepList sortedColorSteps(const StepList &steps);
    std::vector<QMLibraryItemPtr> colors() const;
    std::vector<double> locations() const;
    double gradientLocationForColorWithIndex(int index) const;
    double gradientLocationForLinearityStepWithIndex(int index) const;
    // Every colour step and every midpoint as a stop (for web output); none when there are
    // no steps or the counts do not match.
    std::optional<StepList> allGradientColors() const;
    bool isDerivedFromColor(const QMLibraryItemPtr &color) const;

    void setLocationForColor(double location, const std::shared_ptr<QMGradientStep> &step);
    bool addColor(const std::shared_ptr<QMGradientStep> &step);
    bool removeColor(const std::shared_ptr<QMGradientStep> &step);

    // The drawing gradient: each colour step, plus a mixed stop for each moved midpoint.
    const std::optional<qm::Gradient> &nsGradient() const { return m_nsGradient; }
    std::optional<qm::Gradient> linearNSGradient() const;

    void update() override;
    QMLibraryItemSet usedLibraryItems() const override;
    void replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement) override;
    QMLibraryItemPtr importedToLibrary(QMLibrary *library, bool forceAdd) override;
    bool isEquivalentTo(const QMLibraryItem &other) const override;
    void drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect) override;
    qm::Image thumbnail() override;

    static double matchFitnessBetweenGradient1(const qm::Gradient &gradient1, const qm::Gradient &gradient2);
    // The colour of a step's item (the alert red for anything that is not a colour).
    static qm::Color colorOfItem(const QMLibraryItemPtr &item);

    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    void setNsGradient(const std::optional<qm::Gradient> &gradient);
    void beginLibraryChanges();
    void endLibraryChanges();

    std::optional<qm::Gradient> m_nsGradient;
    StepList m_mainColors;
    LinearityList m_linearitySteps;
};
