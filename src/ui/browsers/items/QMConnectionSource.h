#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPointF>
#include <QPointer>

#include "platform/BezierPath.h"
#include "platform/Rect.h"

class QMDocument;
class QMLibrary;
class QMLibraryItem;
class QMOverlayWindow;
class QMOverlayWindowHostView;
class QWidget;

namespace qm {
class DrawingContext;
}

// Posted with the document as sender to select a library item in the sidebar (user info
// "item", and "edit" when its editor should open).
inline constexpr const char *QMSelectLibraryItemNotification = "QMSelectLibraryItemNotification";

// The drag from a connection circle: it finds the destination under the pointer, draws the
// connection through an overlay over the window and hands the item to the destination on
// release. The three connection notifications carry it to every destination of the document.
class QMConnectionSource {
public:
    QMConnectionSource() = delete;
    using Types = std::vector<int>;

    // One drag, from the press to the release. The source widget keeps the pointer grab of
    // its press and feeds the moves and the release in; nothing else of the window reacts
    // meanwhile. Begin is posted when it is made, End when it ends (also when dropped unended).
    class Drag {
    public:
        Drag(QWidget *sourceView, QMOverlayWindowHostView *host, std::shared_ptr<QMLibraryItem> item, Types types,
             QMLibrary *library, QPointF globalPointer);
        ~Drag();
        Drag(const Drag &) = delete;
        Drag &operator=(const Drag &) = delete;

        void mouseDragged(QPointF globalPointer);
        void mouseUp(QPointF globalPointer);
        bool isFinished() const { return m_finished; }
        QPointF globalPointer() const { return m_pointer; }
        const Types &types() const { return m_types; }
        QMOverlayWindow *overlay() const;

    private:
        void end();

        QPointer<QWidget> m_source;
        QMOverlayWindowHostView *m_host;
        std::shared_ptr<QMLibraryItem> m_item;
        Types m_types;
        const void *m_sender;
        QPointF m_pointer;
        QPointer<QMOverlayWindow> m_overlay;
        bool m_finished = false;
    };

    // The document a library belongs to: the sender of the notifications.
    static QMDocument *documentOfLibrary(QMLibrary *library);

    // The destination under the global point in the window, or null.
    static QWidget *viewUnderMouseInWindow(QWidget *window, QPointF globalPoint, const Types &types);
    // The destination in the view's subtree at the point (the view's widget coordinates): the
    // deepest that takes a type there, away from its edges by 4 and not hidden; among siblings
    // one preferring a scalar type, then a point or size, then a rectangle; earliest on ties.
    static QWidget *depthFirstViewForView(QWidget *view, QPointF point, const Types &types);
    // The destination's outline at the pointer, in the host's coordinates.
    static std::optional<qm::BezierPath> connectionPathForHostView(QMOverlayWindowHostView *host, QWidget *destination,
                                                                   QPointF globalPointer);
    // A global point in the host's coordinates.
    static qm::Point hostPoint(QMOverlayWindowHostView *host, QPointF globalPoint);

    // What the overlay covers: the circle and the pointer, grown by 20 (host coordinates).
    static qm::Rect overlayWindowRectForView(QMOverlayWindowHostView *host, const qm::Rect &rect, QPointF globalPointer);
    // The connection from the circle's centre to the pointer or the destination under it, in
    // host coordinates.
    static void drawConnectionOverlayWindowForView(qm::DrawingContext &context, QMOverlayWindowHostView *host,
                                                   const qm::Rect &rect, const Types &types, QPointF globalPointer);
    // The circle: a ring, with a dot when connected or hovered.
    static void drawConnectionSourceInRect(qm::DrawingContext &context, const qm::Rect &rect, bool connected,
                                           bool hovered, bool selected);
};
