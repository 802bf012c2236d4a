/*
 * Boxes the platform geometry types in QVariant and unboxes them by exact metatype, without
 * conversion between them.
 */
#pragma once

#include <QVariant>

#include "platform/Rect.h"

// Boxed points, sizes and rectangles. Unboxing anything else (or nothing) gives zero.
namespace qm {

inline QVariant valueWithCGPoint(Point p) { return QVariant::fromValue(p); }
inline QVariant valueWithCGSize(Size s) { return QVariant::fromValue(s); }
inline QVariant valueWithCGRect(const Rect &r) { return QVariant::fromValue(r); }

// Compared before value() is called: a boxed Size read here yields Point(), even where a converter
// between the types is registered.
inline Point CGPointValue(const QVariant &v) { return v.metaType() == QMetaType::fromType<Point>() ? v.value<Point>() : Point(); }
inline Size CGSizeValue(const QVariant &v) { return v.metaType() == QMetaType::fromType<Size>() ? v.value<Size>() : Size(); }
inline Rect CGRectValue(const QVariant &v) { return v.metaType() == QMetaType::fromType<Rect>() ? v.value<Rect>() : Rect(); }

} // namespace qm
