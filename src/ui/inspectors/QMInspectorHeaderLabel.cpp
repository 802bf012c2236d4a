/*
 * Replaces the plain caption drawing of its base class with the stylebook's header label, keeping
 * the click forwarding.
 */
#include "ui/inspectors/QMInspectorHeaderLabel.h"

#include "artwork/QMStylebook.h"

QMInspectorHeaderLabel::QMInspectorHeaderLabel(const QString &text, QWidget *parent) : QMInspectorLabelText(text, parent) {}

void QMInspectorHeaderLabel::drawTitle(qm::DrawingContext &c, const qm::Rect &frame) const
{
    QMStylebook::drawInspectorHeaderLabel(c, frame, text());
}
