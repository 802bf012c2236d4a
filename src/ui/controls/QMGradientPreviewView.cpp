/*
 * Paints a checkerboard and the gradient over it, and repaints when the gradient reports a new
 * thumbnail. The observation follows the gradient held: setGradient and the destructor end it on
 * the old one, and setGradient starts it on the new one. Adding and removing must name the same
 * key and context, and both do nothing without a gradient.
 */
#include "ui/controls/QMGradientPreviewView.h"

#include "artwork/QMArtworkDrawing.h"
#include "foundation/ImageAdditions.h"
#include "library/QMGradient.h"
#include "platform/DrawingContext.h"

namespace {

// Its address marks the preview's own observations of "thumbnail".
const char QMGradientPreviewViewThumbnailObservingContext[] = "QMGradientPreviewViewThumbnailObservingContext";

const QString &gradientThumbnailKey()
{
    static const QString key = QStringLiteral("thumbnail");
    return key;
}

} // namespace

QMGradientPreviewView::QMGradientPreviewView(QWidget *parent) : QMControlView(parent)
{
}

QMGradientPreviewView::~QMGradientPreviewView()
{
    // The gradient is shared and may outlive the view, so it must not keep a destroyed observer.
    removeObserversForGradient();
}

void QMGradientPreviewView::setGradient(std::shared_ptr<QMGradient> gradient)
{
    // Must come before the assignment, while the old gradient is still held. Setting the same
    // gradient again thus leaves one observation, not two.
    removeObserversForGradient();
    m_gradient = std::move(gradient);
    addObserversForGradient();
    update();
}

void QMGradientPreviewView::addObserversForGradient()
{
    if (m_gradient)
        m_gradient->addObserver(this, gradientThumbnailKey(), 0,
                                const_cast<char *>(QMGradientPreviewViewThumbnailObservingContext));
}

void QMGradientPreviewView::removeObserversForGradient()
{
    if (m_gradient)
        m_gradient->removeObserver(this, gradientThumbnailKey(),
                                   const_cast<char *>(QMGradientPreviewViewThumbnailObservingContext));
}

void QMGradientPreviewView::observeValueForKeyPath(const QString &, qm::KVObject *, const qm::KVChange &, void *context)
{
    // The context is compared by address, so a notice registered with another context causes no
    // repaint.
    if (context == QMGradientPreviewViewThumbnailObservingContext)
        update();
}

void QMGradientPreviewView::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    // Made at the first drawing and kept for later ones; drawing is const, hence the mutable
    // member.
    if (m_checkerboardImage.isNull())
        m_checkerboardImage = qm::checkerboardImageWithSize(kCheckerboardSide);
    const qm::BezierPath bounds = qm::BezierPath::rect(this->bounds());
    c.saveGState();
    c.setFillPatternImage(m_checkerboardImage);
    c.fillPath(bounds);
    c.restoreGState();
    if (m_gradient && m_gradient->nsGradient())
        QMArtworkDrawing::fillWithGradient(c, bounds, *m_gradient->nsGradient(), 0);
}
