#pragma once

#include <QMouseEvent>
#include <QTest>

#include "document/QMDesk.h"
#include "document/QMDocument.h"

namespace qmtest {

// A document whose desks are named by the letters, in that order.
inline std::shared_ptr<QMDocument> documentWithDesks(const QStringList &names)
{
    auto document = QMDocument::makeDocument();
    document->undoManager()->disableUndoRegistration();
    for (int i = 1; i < names.size(); ++i)
        document->addNewDesk();
    for (int i = 0; i < names.size(); ++i)
        document->desks()[std::size_t(i)]->setName(names[i]);
    document->setSelectedDesk(document->desks().front());
    document->undoManager()->enableUndoRegistration();
    return document;
}

inline QStringList deskNames(const QMDocument &document)
{
    QStringList names;
    for (const auto &desk : document.desks())
        names << desk->name();
    return names;
}

// A move with the left button held, as the window system sends it (propagated to parents
// when the widget ignores it).
inline void dragMove(QWidget *widget, QPoint local)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace qmtest
