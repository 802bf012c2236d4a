// The part of Foundation, Core Graphics and UIKit that generated iOS drawing code calls,
// declared as the platform declares it, so that syntax checks fail on anything else.
#include "FoundationSubset.h"

@interface UIColor : NSObject
+ (UIColor *)colorWithRed:(CGFloat)red green:(CGFloat)green blue:(CGFloat)blue alpha:(CGFloat)alpha;
// Like the other named colours, a class property, so UIColor.blackColor and [UIColor blackColor]
// both compile.
@property (class, readonly) UIColor *blackColor;
@property (class, readonly) UIColor *darkGrayColor;
@property (class, readonly) UIColor *lightGrayColor;
@property (class, readonly) UIColor *whiteColor;
@property (class, readonly) UIColor *grayColor;
@property (class, readonly) UIColor *redColor;
@property (class, readonly) UIColor *greenColor;
@property (class, readonly) UIColor *blueColor;
@property (class, readonly) UIColor *cyanColor;
@property (class, readonly) UIColor *clearColor;
+ (UIColor *)colorWithHue:(CGFloat)hue saturation:(CGFloat)saturation brightness:(CGFloat)brightness alpha:(CGFloat)alpha;
// Borrowed from the colour object: the caller does not release it and must retain it to use it
// after the colour is gone. NSShadow's shadowColor is an id, which has no dot syntax for this, so
// it is reached as [shadow.shadowColor CGColor].
@property (readonly) CGColorRef CGColor;
- (UIColor *)colorWithAlphaComponent:(CGFloat)alpha;
- (BOOL)getRed:(CGFloat *)red green:(CGFloat *)green blue:(CGFloat *)blue alpha:(CGFloat *)alpha;
- (BOOL)getHue:(CGFloat *)hue saturation:(CGFloat *)saturation brightness:(CGFloat *)brightness alpha:(CGFloat *)alpha;
- (void)setFill;
- (void)setStroke;
@end

@interface NSShadow : NSObject
@property (retain) id shadowColor;
// A CGSize, so it can be handed unchanged to CGContextSetShadowWithColor; width is the horizontal
// shift and height the vertical one.
@property CGSize shadowOffset;
@property CGFloat shadowBlurRadius;
@end

typedef enum : NSUInteger {
    // One bit per corner: top left with bottom right is 1 | 8 = 9.
    UIRectCornerTopLeft = 1 << 0,
    UIRectCornerTopRight = 1 << 1,
    UIRectCornerBottomLeft = 1 << 2,
    UIRectCornerBottomRight = 1 << 3,
    // Sets every bit, not just the four above, so an & test for any corner succeeds; comparing
    // with the sum of the four, 15, does not.
    UIRectCornerAllCorners = ~0UL
} UIRectCorner;

@interface UIBezierPath : NSObject
+ (instancetype)bezierPath;
+ (instancetype)bezierPathWithRect:(CGRect)rect;
+ (instancetype)bezierPathWithOvalInRect:(CGRect)rect;
+ (instancetype)bezierPathWithRoundedRect:(CGRect)rect cornerRadius:(CGFloat)cornerRadius;
+ (instancetype)bezierPathWithRoundedRect:(CGRect)rect byRoundingCorners:(UIRectCorner)corners cornerRadii:(CGSize)cornerRadii;
// Owned by the path object, so callers do not release it.
@property (readonly) CGPathRef CGPath;
@property (readonly) CGRect bounds;
@property CGFloat lineWidth;
// Takes the Core Graphics enum directly, where AppKit's NSBezierPath has an enum of its own.
@property CGLineCap lineCapStyle;
@property CGLineJoin lineJoinStyle;
// Has an effect only while lineJoinStyle is the miter join.
@property CGFloat miterLimit;
// Read by both fill and addClip at the time of the call, so it has to be set before them.
@property BOOL usesEvenOddFillRule;
- (void)moveToPoint:(CGPoint)point;
- (void)addLineToPoint:(CGPoint)point;
- (void)addCurveToPoint:(CGPoint)endPoint controlPoint1:(CGPoint)controlPoint1 controlPoint2:(CGPoint)controlPoint2;
- (void)addArcWithCenter:(CGPoint)center radius:(CGFloat)radius startAngle:(CGFloat)startAngle endAngle:(CGFloat)endAngle clockwise:(BOOL)clockwise;
- (void)closePath;
- (void)applyTransform:(CGAffineTransform)transform;
- (void)setLineDash:(const CGFloat *)pattern count:(NSInteger)count phase:(CGFloat)phase;
- (void)fill;
- (void)stroke;
- (void)addClip;
@end

@interface UIImage : NSObject
+ (UIImage *)imageNamed:(NSString *)name;
// In points, not pixels: an image 40 pixels wide at scale 2 reports 20.
@property (readonly) CGSize size;
- (void)drawInRect:(CGRect)rect;
@end

@interface UIScreen : NSObject
@property (class, readonly) UIScreen *mainScreen;
@property (readonly) CGFloat scale;
@end

CGContextRef UIGraphicsGetCurrentContext(void);
// Narrows the clip of the current context and cannot widen it again; the clip is undone by
// restoring a graphics state saved beforehand.
void UIRectClip(CGRect rect);
