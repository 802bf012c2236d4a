#include "document/QMCanvas.h"

#include <atomic>
#include <cmath>

#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "foundation/StringAdditions.h"
#include "platform/Logger.h"

QMCanvas::QMCanvas()
{
    static std::atomic<std::uint64_t> serial{0};
    m_key = ++serial;
}

QMCanvas::~QMCanvas() = default;

void QMCanvas::initWithDesk(QMDesk *desk)
{
    if (!desk || !desk->document())
        qm::Logger::assertFailed(QStringLiteral("A canvas needs a desk of a document."));
    m_bounds = qm::Rect(0, 0, 240, 120);
    setDesk(desk);
    setName(nextAvailableName());
}

void QMCanvas::setDesk(QMDesk *desk)
{
    willChangeValueForKey(QStringLiteral("originType"));
    m_desk = desk;
    didChangeValueForKey(QStringLiteral("originType"));
}

QMDocument *QMCanvas::document() const
{
    return m_desk ? m_desk->document() : nullptr;
}

QMUndoManager *QMCanvas::undoManager() const
{
    auto document = this->document();
    return document ? document->undoManager() : nullptr;
}

QString QMCanvas::nextAvailableName() const
{
    auto document = this->document();
    return document ? document->firstAvailableNameForProposedName(defaultName(), defaultName(), nullptr)
                    : defaultName();
}

bool QMCanvas::isControlStateCanvas() const
{
    return m_desk && m_desk->control() != 0;
}

void QMCanvas::setName(const QString &name)
{
    auto document = this->document();
    if (auto undo = undoManager()) {
        undo->registerUndoWithTarget(self(), [old = m_name](QMCanvas &canvas) { canvas.setName(old); });
        undo->setActionName(QStringLiteral("Change Canvas Name"));
    }
    if (document) {
        document->canvasWillChangeInterface(this);
        document->canvasWillChangeName(this);
    }
    m_name = name;
    m_identifier = qm::identifierString(name);
    if (document) {
        document->canvasDidChangeName(this);
        document->canvasDidChangeInterface(this);
    }
}

void QMCanvas::setBounds(const qm::Rect &requested)
{
    auto clampSize = [](double size) {
        if (!std::isfinite(size))
            return 1.0;
        return std::min(20000.0, std::max(1.0, std::ceil(size - 1e-9)));
    };
    auto roundPosition = [](double position) {
        return std::isfinite(position) ? std::round(std::clamp(position, -1e9, 1e9)) : 0.0;
    };
    const qm::Rect bounds(roundPosition(requested.origin.x), roundPosition(requested.origin.y),
                          clampSize(requested.size.width), clampSize(requested.size.height));
    auto document = this->document();
    if (auto undo = undoManager()) {
        undo->registerUndoWithTarget(self(), [old = m_bounds](QMCanvas &canvas) { canvas.setBounds(old); });
        undo->setActionName(QStringLiteral("Change Canvas Bounds"));
    }
    const bool sizeChanges = bounds.size != m_bounds.size;
    if (document) {
        document->canvasWillChangeInterface(this);
        if (sizeChanges) {
            document->canvasWillChangeSize(this);
            document->canvasWillChangeEntireContent(this);
        }
    }
    m_bounds = bounds;
    if (document) {
        if (sizeChanges) {
            document->canvasDidChangeEntireContent(this);
            document->canvasDidChangeSize(this);
        }
        document->canvasDidChangeInterface(this);
    }
}

void QMCanvas::setOrigin(qm::Point origin)
{
    if (std::fabs(origin.x - m_origin.x) < 0.001 && std::fabs(origin.y - m_origin.y) < 0.001)
        return;
    auto document = this->document();
    if (auto undo = undoManager()) {
        if (!undo->isCoalescingObject(m_key, QStringLiteral("QMOrigin"))) {
            undo->registerUndoWithTarget(self(), [old = m_origin](QMCanvas &canvas) { canvas.setOrigin(old); });
            undo->setActionName(QStringLiteral("Move Graphic"));
            undo->coalesceObject(m_key, QStringLiteral("QMOrigin"));
        }
    }
    if (document)
        document->canvasWillChange(this);
    willChangeValueForKey(QStringLiteral("originType"));
    m_origin = qm::Point(std::round(origin.x), std::round(origin.y));
    didChangeValueForKey(QStringLiteral("originType"));
    if (document)
        document->canvasDidChange(this);
}

void QMCanvas::setIsFlipped(bool flipped)
{
    if (flipped == m_isFlipped)
        return;
    auto document = this->document();
    auto undo = undoManager();
    if (undo) {
        undo->registerUndoWithTarget(self(), [old = m_isFlipped](QMCanvas &canvas) { canvas.setIsFlipped(old); });
        undo->setActionName(QStringLiteral("Change Y Axis Orientation"));
        undo->disableUndoRegistration();
    }
    if (document) {
        document->beginChanges();
        document->canvasWillChange(this);
    }
    willChangeValueForKey(QStringLiteral("originType"));
    m_isFlippingInProgress = true;
    m_isFlipped = flipped;
    m_isFlippingInProgress = false;
    didChangeValueForKey(QStringLiteral("originType"));
    if (document) {
        document->canvasDidChange(this);
        document->endChanges();
    }
    if (undo)
        undo->enableUndoRegistration();
}

int QMCanvas::originType() const
{
    auto document = this->document();
    const bool osx = document && QMDocument::isOSXTarget(document->operatingSystem());
    const bool atZero = std::fabs(m_origin.x) < 0.001 && std::fabs(m_origin.y) < 0.001;
    const bool atTop = std::fabs(m_origin.x) < 0.001 && std::fabs(m_origin.y - m_bounds.size.height) < 0.001;
    if (atZero && !m_isFlipped)
        return osx ? 1 : 2;
    if (atTop && m_isFlipped)
        return osx ? 2 : 1;
    return 0;
}

void QMCanvas::setOriginType(int originType)
{
    if (originType == this->originType())
        return;
    auto document = this->document();
    const bool osx = document && QMDocument::isOSXTarget(document->operatingSystem());
    if (document)
        document->beginChanges();
    const bool flip = osx ? originType == 2 : originType == 1;
    const bool unflip = osx ? originType == 1 : originType == 2;
    if (flip || unflip) {
        m_isFlippingInProgress = true;
        setOrigin(flip ? qm::Point(0, m_bounds.size.height) : qm::Point(0, 0));
        setIsFlipped(flip);
        m_isFlippingInProgress = false;
    }
    if (auto undo = undoManager())
        undo->setActionName(QStringLiteral("Change Origin"));
    if (document)
        document->endChanges();
}

void QMCanvas::invalidateSymbolCache()
{
    auto document = this->document();
    if (document)
        document->canvasWillInvalidateSymbolCache(this);
    // The symbol bytecode and parameters are cached with the graphics once they exist.
    if (document)
        document->canvasDidInvalidateSymbolCache(this);
}
