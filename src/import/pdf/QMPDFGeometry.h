#pragma once

#include <optional>
#include <set>
#include <utility>

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"

// Path comparisons and rectangle mapping that the PDF layers and their optimizer share.
enum QMBezierPathEqualityOptions : unsigned {
    QMBezierPathCompareWindingRule = 1u,
    QMBezierPathCompareLineAttributes = 2u,
};

// Same elements in the same order with points within 1e-4 (a rectangle drawn from another
// corner is another path); the options also compare the winding rule and line attributes.
bool QMBezierPathIsEqual(const qm::BezierPath &path, const qm::BezierPath &other, unsigned options);
// Points an element of the kind carries: 1, 1, 3 and 0 for move, line, curve and close.
int QMBezierPathPointCountForElement(int kind);
// The corners of a path of axis-parallel lines, when there are exactly four.
std::optional<std::set<std::pair<double, double>>> QMBezierPathRectangleVertexes(const qm::BezierPath &path);
// The four corners are exactly those of the path's bounds.
bool QMBezierPathIsRectangle(const qm::BezierPath &path);

// The enclosing rectangle of the transformed rectangle, logging that a rotation may give
// an unexpected result; the null and the infinite rectangle stay.
qm::Rect QMTransformRect(const qm::AffineTransform &transform, const qm::Rect &rect);
