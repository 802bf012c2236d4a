#pragma once

#include <memory>

#include "platform/Image.h"
#include "platform/KVObserver.h"
#include "ui/controls/QMControlView.h"

class QMGradient;

// A library gradient as a strip, left to right, over a checkerboard so transparency shows.
// It follows the gradient's thumbnail: every edit of the gradient, its stops or their
// colours redraws it.
class QMGradientPreviewView : public QMControlView, private qm::KVObserver {

public:
    explicit QMGradientPreviewView(QWidget *parent = nullptr);
    ~QMGradientPreviewView() override;

    const std::shared_ptr<QMGradient> &gradient() const { return m_gradient; }
    void setGradient(std::shared_ptr<QMGradient> gradient);

    static constexpr double kCheckerboardSide = 8;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

private:
    void addObserversForGradient();
    void removeObserversForGradient();
    void observeValueForKeyPath(const QString &keyPath, qm::KVObject *object, const qm::KVChange &change,
                                void *context) override;

    std::shared_ptr<QMGradient> m_gradient;
    mutable qm::Image m_checkerboardImage;
};
