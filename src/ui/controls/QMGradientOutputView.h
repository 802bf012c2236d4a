#pragma once

#include <memory>

#include "platform/NotificationCenter.h"
#include "ui/controls/QMControlView.h"

class QMDocument;
class QMGradient;

// The gradient editor's round preview: the gradient drawn radially from the centre of a
// white-rimmed disc. It redraws when its document's colour space changes.
class QMGradientOutputView : public QMControlView {

public:
    explicit QMGradientOutputView(QWidget *parent = nullptr);

    const std::shared_ptr<QMGradient> &gradient() const { return m_gradient; }
    void setGradient(std::shared_ptr<QMGradient> gradient);
    QMDocument *document() const { return m_document; }
    void setDocument(QMDocument *document);
    bool previewIsCircular() const { return true; }

    // The disc the gradient fills: the bounds inset by 3, then by 2.
    qm::Rect gradientRect() const { return bounds().insetBy(5, 5); }

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

private:
    std::shared_ptr<QMGradient> m_gradient;
    QMDocument *m_document = nullptr;
    qm::NotificationCenter::ScopedObserver m_colorSpaceObserver;
};
