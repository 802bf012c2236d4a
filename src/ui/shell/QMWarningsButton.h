#pragma once

#include "ui/controls/QMControlButton.h"

// The warnings badge of the code header bar: the number of warnings on a yellow badge while
// any counts (white without badge when all are ignored) and "Warning" or "Warnings". Hidden
// without warnings or when the bar has no room for it.
class QMWarningsButton : public QMControlButton {
public:
    explicit QMWarningsButton(QWidget *parent = nullptr);

    int numberOfWarnings() const { return m_numberOfWarnings; }
    void setNumberOfWarnings(int count);
    int numberOfIgnoredWarnings() const { return m_numberOfIgnoredWarnings; }
    void setNumberOfIgnoredWarnings(int count);
    int numberOfActiveWarnings() const { return m_numberOfWarnings - m_numberOfIgnoredWarnings; }
    bool isForceHidden() const { return m_forceHidden; }
    void setForceHidden(bool hidden);
    // Whether it would show, whatever its parent shows.
    bool wantsToBeVisible() const { return m_numberOfWarnings > 0 && !m_forceHidden; }
    static constexpr double kNumberWidth = 20;

    void drawControl(qm::DrawingContext &context) const override;

private:
    void updateVisibility();

    bool m_forceHidden = false;
    int m_numberOfWarnings = 0;
    int m_numberOfIgnoredWarnings = 0;
};
