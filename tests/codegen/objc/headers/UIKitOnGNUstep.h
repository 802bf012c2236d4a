// The few UIKit calls of generated iOS rounded rectangles, carried out through GNUstep's AppKit
// as UIKit documents them: a path is built in the coordinates it is drawn in, and the corner
// names are those of UIKit's y-down space, so UIRectCornerTopLeft is the corner at the smallest
// x and y whatever the context's transform.
#pragma once
#include "GNUstepCoreGraphics.h"

#define UIColor NSColor
#define UIBezierPath NSBezierPath

static inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return NSMakePoint(x, y); }
static inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return NSMakeSize(width, height); }
static inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return NSMakeRect(x, y, width, height); }

// The Core Graphics stand-ins draw in the current context whatever they are given.
static inline CGContextRef UIGraphicsGetCurrentContext(void) { return NULL; }

typedef enum : NSUInteger {
    UIRectCornerTopLeft = 1 << 0,
    UIRectCornerTopRight = 1 << 1,
    UIRectCornerBottomLeft = 1 << 2,
    UIRectCornerBottomRight = 1 << 3,
    UIRectCornerAllCorners = ~0UL
} UIRectCorner;

@interface NSBezierPath (QMUIKit)
+ (instancetype)bezierPathWithRoundedRect:(CGRect)rect byRoundingCorners:(UIRectCorner)corners cornerRadii:(CGSize)cornerRadii;
+ (instancetype)bezierPathWithRoundedRect:(CGRect)rect cornerRadius:(CGFloat)cornerRadius;
@end

@implementation NSBezierPath (QMUIKit)
+ (instancetype)bezierPathWithRoundedRect:(CGRect)rect byRoundingCorners:(UIRectCorner)corners cornerRadii:(CGSize)cornerRadii
{
    const CGFloat r = MIN(cornerRadii.width, MIN(NSWidth(rect), NSHeight(rect)) / 2);
    const CGFloat minX = NSMinX(rect), maxX = NSMaxX(rect), minY = NSMinY(rect), maxY = NSMaxY(rect);
    NSBezierPath *path = [NSBezierPath bezierPath];
    // Around the rectangle from the smallest x and y ("top left" in UIKit's space).
    if (corners & UIRectCornerTopLeft)
        [path appendBezierPathWithArcWithCenter: NSMakePoint(minX + r, minY + r) radius: r startAngle: 180 endAngle: 270];
    else
        [path moveToPoint: NSMakePoint(minX, minY)];
    if (corners & UIRectCornerTopRight)
        [path appendBezierPathWithArcWithCenter: NSMakePoint(maxX - r, minY + r) radius: r startAngle: 270 endAngle: 360];
    else
        [path lineToPoint: NSMakePoint(maxX, minY)];
    if (corners & UIRectCornerBottomRight)
        [path appendBezierPathWithArcWithCenter: NSMakePoint(maxX - r, maxY - r) radius: r startAngle: 0 endAngle: 90];
    else
        [path lineToPoint: NSMakePoint(maxX, maxY)];
    if (corners & UIRectCornerBottomLeft)
        [path appendBezierPathWithArcWithCenter: NSMakePoint(minX + r, maxY - r) radius: r startAngle: 90 endAngle: 180];
    else
        [path lineToPoint: NSMakePoint(minX, maxY)];
    [path closePath];
    return path;
}

+ (instancetype)bezierPathWithRoundedRect:(CGRect)rect cornerRadius:(CGFloat)cornerRadius
{
    return [self bezierPathWithRoundedRect: rect xRadius: cornerRadius yRadius: cornerRadius];
}
@end
