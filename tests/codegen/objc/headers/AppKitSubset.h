// The part of Foundation, Core Graphics and AppKit that generated OS X drawing code calls,
// declared as the platform declares it, so that syntax checks fail on anything else.
#include "FoundationSubset.h"

// The AppKit geometry names are plain aliases of the Core Graphics structs. An NSRect can
// therefore go to a function that takes a CGRect, and an NSSize into a CGSize property, without
// conversion.
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;
extern const NSPoint NSZeroPoint;
extern const NSRect NSZeroRect;
// The three makers have bodies in the header, being static inline, so including it in several
// sources causes no clash at link time.
static inline NSPoint NSMakePoint(CGFloat x, CGFloat y) { NSPoint p = {x, y}; return p; }
static inline NSSize NSMakeSize(CGFloat w, CGFloat h) { NSSize s = {w, h}; return s; }
// The nested braces fill the origin first and then the size: 10, 10, 80, 30 gives the origin (10,
// 10) and a size of 80 by 30.
static inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { NSRect r = {{x, y}, {w, h}}; return r; }
// The accessors derive edges and centres from origin and size. For the rectangle 10, 10, 80, 30,
// the middle in x is 10 + 80 / 2 = 50 and the maximum is 90.
CGFloat NSMinX(NSRect aRect);
CGFloat NSMidX(NSRect aRect);
CGFloat NSMaxX(NSRect aRect);
CGFloat NSMinY(NSRect aRect);
CGFloat NSMidY(NSRect aRect);
CGFloat NSMaxY(NSRect aRect);
CGFloat NSWidth(NSRect aRect);
CGFloat NSHeight(NSRect aRect);
// Moves each side inwards, so the size shrinks by twice the amount: 10, 10, 80, 30 inset by 3 and
// 2 becomes 13, 12, 74, 26.
NSRect NSInsetRect(NSRect aRect, CGFloat dX, CGFloat dY);
// Shifts the origin and leaves the size alone, so an offset of 0, 0 returns an equal rectangle.
NSRect NSOffsetRect(NSRect aRect, CGFloat dX, CGFloat dY);
// Narrows the current clip and cannot widen it again. The way back is to restore a graphics state
// saved beforehand.
void NSRectClip(NSRect aRect);

@interface NSColor : NSObject
+ (NSColor *)colorWithCalibratedRed:(CGFloat)red green:(CGFloat)green blue:(CGFloat)blue alpha:(CGFloat)alpha;
// Declared as class properties so that the dotted form NSColor.blackColor compiles too.
@property (class, readonly) NSColor *blackColor;
@property (class, readonly) NSColor *darkGrayColor;
@property (class, readonly) NSColor *lightGrayColor;
@property (class, readonly) NSColor *whiteColor;
@property (class, readonly) NSColor *grayColor;
@property (class, readonly) NSColor *redColor;
@property (class, readonly) NSColor *greenColor;
@property (class, readonly) NSColor *blueColor;
@property (class, readonly) NSColor *cyanColor;
@property (class, readonly) NSColor *clearColor;
+ (NSColor *)colorWithCalibratedHue:(CGFloat)hue saturation:(CGFloat)saturation brightness:(CGFloat)brightness alpha:(CGFloat)alpha;
// AppKit raises an exception when a component is read from a colour whose colour space has no such
// component, which a syntax check cannot show.
@property (readonly) CGFloat redComponent;
@property (readonly) CGFloat greenComponent;
@property (readonly) CGFloat blueComponent;
// Generated shadow code reads this to set the opacity of a whole layer, and then draws with a copy
// of the colour at alpha 1.
@property (readonly) CGFloat alphaComponent;
@property (readonly) CGFloat hueComponent;
@property (readonly) CGFloat saturationComponent;
@property (readonly) CGFloat brightnessComponent;
- (NSColor *)colorWithAlphaComponent:(CGFloat)alpha;
- (NSColor *)highlightWithLevel:(CGFloat)val;
- (NSColor *)shadowWithLevel:(CGFloat)val;
- (NSColor *)blendedColorWithFraction:(CGFloat)fraction ofColor:(NSColor *)color;
- (void)getRed:(CGFloat *)red green:(CGFloat *)green blue:(CGFloat *)blue alpha:(CGFloat *)alpha;
- (void)getHue:(CGFloat *)hue saturation:(CGFloat *)saturation brightness:(CGFloat *)brightness alpha:(CGFloat *)alpha;
- (void)setFill;
- (void)setStroke;
@end

@interface NSGraphicsContext : NSObject
@property (class, readonly) NSGraphicsContext *currentContext;
// The older, untyped way to the drawing context. A void pointer converts to CGContextRef in C
// without a cast, unlike in C++.
@property (readonly) void *graphicsPort;
// The typed counterpart of graphicsPort, so both forms of generated code pass the check.
@property (readonly) CGContextRef CGContext;
+ (void)saveGraphicsState;
+ (void)restoreGraphicsState;
@end

@interface NSAffineTransform : NSObject
+ (NSAffineTransform *)transform;
- (void)translateXBy:(CGFloat)deltaX yBy:(CGFloat)deltaY;
- (void)rotateByDegrees:(CGFloat)angle;
- (void)scaleXBy:(CGFloat)scaleX yBy:(CGFloat)scaleY;
@end

typedef enum : NSUInteger { NSButtLineCapStyle, NSRoundLineCapStyle, NSSquareLineCapStyle } NSLineCapStyle;
typedef enum : NSUInteger { NSMiterLineJoinStyle, NSRoundLineJoinStyle, NSBevelLineJoinStyle } NSLineJoinStyle;
// The non-zero rule looks at the direction of crossings and the even-odd rule only at their
// number, so two nested outlines drawn the same way leave a hole only under even-odd.
typedef enum : NSUInteger { NSNonZeroWindingRule, NSEvenOddWindingRule } NSWindingRule;

@interface NSBezierPath : NSObject
+ (NSBezierPath *)bezierPath;
+ (NSBezierPath *)bezierPathWithRect:(NSRect)rect;
+ (NSBezierPath *)bezierPathWithOvalInRect:(NSRect)rect;
+ (NSBezierPath *)bezierPathWithRoundedRect:(NSRect)rect xRadius:(CGFloat)xRadius yRadius:(CGFloat)yRadius;
// Computed by the path from its geometry and readonly; a path is moved or resized through
// transformUsingAffineTransform.
@property (readonly) NSRect bounds;
- (void)moveToPoint:(NSPoint)point;
- (void)lineToPoint:(NSPoint)point;
- (void)curveToPoint:(NSPoint)endPoint controlPoint1:(NSPoint)controlPoint1 controlPoint2:(NSPoint)controlPoint2;
- (void)closePath;
- (void)appendBezierPathWithArcWithCenter:(NSPoint)center radius:(CGFloat)radius startAngle:(CGFloat)startAngle endAngle:(CGFloat)endAngle clockwise:(BOOL)clockwise;
- (void)appendBezierPathWithArcWithCenter:(NSPoint)center radius:(CGFloat)radius startAngle:(CGFloat)startAngle endAngle:(CGFloat)endAngle;
- (void)transformUsingAffineTransform:(NSAffineTransform *)transform;
- (void)setLineWidth:(CGFloat)lineWidth;
- (void)setLineCapStyle:(NSLineCapStyle)lineCapStyle;
- (void)setLineJoinStyle:(NSLineJoinStyle)lineJoinStyle;
- (void)setMiterLimit:(CGFloat)miterLimit;
- (void)setWindingRule:(NSWindingRule)windingRule;
- (void)setLineDash:(const CGFloat *)pattern count:(NSInteger)count phase:(CGFloat)phase;
- (void)fill;
- (void)stroke;
- (void)addClip;
@end

@interface NSImage : NSObject
+ (NSImage *)imageNamed:(NSString *)name;
@property (readonly) NSSize size;
@end

@interface NSScreen : NSObject
@property (class, readonly) NSScreen *mainScreen;
// Pixels per point, such as 2 on a high-resolution screen.
@property (readonly) CGFloat backingScaleFactor;
@end

@interface NSShadow : NSObject
@property (copy) NSColor *shadowColor;
// Typed as CGSize, which accepts an NSSize because the two are the same struct.
@property CGSize shadowOffset;
@property CGFloat shadowBlurRadius;
- (void)set;
@end

