#include "ui/controls/QMGradientOutputView.h"

#include <cmath>

#include "artwork/QMArtworkDrawing.h"
#include "document/QMDocument.h"
#include "library/QMGradient.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

QMGradientOutputView::QMGradientOutputView(QWidget *parent) : QMControlView(parent)
{
}

void QMGradientOutputView::setGradient(std::shared_ptr<QMGradient> gradient)
{
    m_gradient = std::move(gradient);
    update();
}

void QMGradientOutputView::setDocument(QMDocument *document)
{
    m_document = document;
    // No document would mean any sender: observe only a real one.
    m_colorSpaceObserver = document ? qm::NotificationCenter::ScopedObserver(
                                          qm::NotificationCenter::defaultCenter(),
                                          QString::fromLatin1(QMDocumentDidChangeColorSpaceNotification), document,
                                          [this](const qm::Notification &) { update(); })
                                    : qm::NotificationCenter::ScopedObserver();
    update();
}

void QMGradientOutputView::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    const qm::Rect r = bounds().insetBy(3, 3);
    QMArtworkDrawing::fill(c, qm::BezierPath::oval(r), qm::Color::rgb(1, 1, 1));
    QMArtworkDrawing::fill(c, qm::BezierPath::oval(r.insetBy(1, 1)), QMStyle::gradientFrameColor());
    if (!m_gradient || !m_gradient->nsGradient())
        return;
    // Radial from the centre to the smallest circle that covers the disc's bounds, as the
    // platform draws a gradient into a path about its centre. Colour spaces are one here: the
    // document's conversion is the identity.
    const qm::Rect disc = gradientRect();
    const qm::Point centre{disc.midX(), disc.midY()};
    const double radius = std::hypot(disc.width() / 2, disc.height() / 2);
    QMArtworkDrawing::fillWithRadialGradient(c, qm::BezierPath::oval(disc), *m_gradient->nsGradient(), centre, 0,
                                             centre, radius);
}
