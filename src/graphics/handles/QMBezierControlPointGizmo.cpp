/*
 * Works out the editing tolerance of bezier handles, and compares handles by the control point
 * they stand for, not by position.
 */
#include "graphics/handles/QMBezierControlPointGizmo.h"

#include <algorithm>
#include <cstdint>

#include "graphics/handles/QMStaticMagnetPoint.h"
#include "graphics/QMModelViewTransformer.h"
#include "platform/GeometryStrings.h"

using namespace qm;

double QMBezierControlPointGizmo::radiusWithTransformer(const QMModelViewTransformer &transformer)
{
    // Read once from a temporary magnet on the first call, then reused.
    static const double pointReach = QMStaticMagnetPoint::staticMagnetPointWithPosition({}, nullptr)->snapTolerance();
    // When zoomed in, half a model unit can exceed the magnet's reach, and the tolerance then
    // grows with the zoom.
    return std::max(pointReach, transformer.viewLengthForModelLength(0.5));
}

bool QMBezierControlPointGizmo::representsSameControlPointAsGizmo(const QMControlPointRepresenting &other) const
{
    // Any other implementing class fails the cast and compares as different.
    auto *g = dynamic_cast<const QMBezierControlPointGizmo *>(&other);
    return g && g->m_index == m_index && g->m_contourIndex == m_contourIndex && g->m_type == m_type;
}

QString QMBezierControlPointGizmo::description() const
{
    return QStringLiteral("BezierControlPointGizmo %1, ContourIndex: %2 Index: %3 Position: %4 Type: %5")
        .arg(QString::number(quintptr(this), 16))
        .arg(m_contourIndex)
        .arg(m_index)
        .arg(stringFromPoint(position()))
        .arg(m_type);
}
