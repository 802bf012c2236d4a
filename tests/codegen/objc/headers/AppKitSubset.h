// The part of Foundation, Core Graphics and AppKit that generated OS X drawing code calls,
// declared as the platform declares it, so that syntax checks fail on anything else.
#include <math.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

typedef double CGFloat;
typedef signed char BOOL;
#define YES ((BOOL)1)
#define NO ((BOOL)0)
typedef long NSInteger;
typedef unsigned long NSUInteger;
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define MIN(a, b) ((a) < (b) ? (a) : (b))

struct CGPoint { CGFloat x; CGFloat y; };
typedef struct CGPoint CGPoint;
struct CGSize { CGFloat width; CGFloat height; };
typedef struct CGSize CGSize;
struct CGRect { CGPoint origin; CGSize size; };
typedef struct CGRect CGRect;
struct CGAffineTransform { CGFloat a, b, c, d; CGFloat tx, ty; };
typedef struct CGAffineTransform CGAffineTransform;
typedef struct CGContext *CGContextRef;
typedef struct CGColor *CGColorRef;
typedef struct CGColorSpace *CGColorSpaceRef;
typedef struct CGGradient *CGGradientRef;
typedef const struct CGPath *CGPathRef;
typedef const struct __CFArray *CFArrayRef;
typedef int32_t CGBlendMode;
enum { kCGBlendModeNormal, kCGBlendModeMultiply, kCGBlendModeScreen, kCGBlendModeOverlay, kCGBlendModeDarken,
       kCGBlendModeLighten, kCGBlendModeColorDodge, kCGBlendModeColorBurn, kCGBlendModeSoftLight,
       kCGBlendModeHardLight, kCGBlendModeDifference, kCGBlendModeExclusion, kCGBlendModeHue,
       kCGBlendModeSaturation, kCGBlendModeColor, kCGBlendModeLuminosity, kCGBlendModeClear, kCGBlendModeCopy,
       kCGBlendModeSourceIn, kCGBlendModeSourceOut };
typedef int32_t CGLineCap;
enum { kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare };
typedef int32_t CGLineJoin;
enum { kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel };

extern const CGPoint CGPointZero;
extern const CGSize CGSizeZero;
extern const CGAffineTransform CGAffineTransformIdentity;
static inline CGPoint CGPointMake(CGFloat x, CGFloat y) { CGPoint p = {x, y}; return p; }
static inline CGSize CGSizeMake(CGFloat width, CGFloat height) { CGSize s = {width, height}; return s; }
static inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { CGRect r = {{x, y}, {width, height}}; return r; }
CGFloat CGRectGetMinX(CGRect rect);
CGFloat CGRectGetMidX(CGRect rect);
CGFloat CGRectGetMaxX(CGRect rect);
CGFloat CGRectGetMinY(CGRect rect);
CGFloat CGRectGetMidY(CGRect rect);
CGFloat CGRectGetMaxY(CGRect rect);
CGFloat CGRectGetWidth(CGRect rect);
CGFloat CGRectGetHeight(CGRect rect);
CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy);
CGRect CGPathGetPathBoundingBox(CGPathRef path);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
CGAffineTransform CGContextGetCTM(CGContextRef c);
CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point);
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode);
void CGContextBeginTransparencyLayer(CGContextRef c, CFArrayRef auxiliaryInfo);
void CGContextEndTransparencyLayer(CGContextRef c);
void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color);
void CGContextClipToRect(CGContextRef c, CGRect rect);
CGFloat CGColorGetAlpha(CGColorRef color);
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
void CGColorSpaceRelease(CGColorSpaceRef space);
CGGradientRef CGGradientCreateWithColors(CGColorSpaceRef space, CFArrayRef colors, const CGFloat *locations);
void CGGradientRelease(CGGradientRef gradient);

typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;
extern const NSPoint NSZeroPoint;
extern const NSRect NSZeroRect;
static inline NSPoint NSMakePoint(CGFloat x, CGFloat y) { NSPoint p = {x, y}; return p; }
static inline NSSize NSMakeSize(CGFloat w, CGFloat h) { NSSize s = {w, h}; return s; }
static inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { NSRect r = {{x, y}, {w, h}}; return r; }
CGFloat NSMinX(NSRect aRect);
CGFloat NSMidX(NSRect aRect);
CGFloat NSMaxX(NSRect aRect);
CGFloat NSMinY(NSRect aRect);
CGFloat NSMidY(NSRect aRect);
CGFloat NSMaxY(NSRect aRect);
CGFloat NSWidth(NSRect aRect);
CGFloat NSHeight(NSRect aRect);
NSRect NSInsetRect(NSRect aRect, CGFloat dX, CGFloat dY);
NSRect NSOffsetRect(NSRect aRect, CGFloat dX, CGFloat dY);
void NSRectClip(NSRect aRect);

@interface NSObject
+ (instancetype)alloc;
- (instancetype)init;
- (instancetype)retain;
- (oneway void)release;
- (instancetype)autorelease;
@end
@interface NSString : NSObject
@property (readonly) NSUInteger length;
@end
@interface NSArray : NSObject
+ (instancetype)arrayWithObjects:(const id[])objects count:(NSUInteger)count;
@end
@interface NSDictionary : NSObject
+ (instancetype)dictionaryWithObjects:(const id[])objects forKeys:(const id[])keys count:(NSUInteger)count;
@end

@interface NSColor : NSObject
+ (NSColor *)colorWithCalibratedRed:(CGFloat)red green:(CGFloat)green blue:(CGFloat)blue alpha:(CGFloat)alpha;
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
@property (readonly) CGFloat redComponent;
@property (readonly) CGFloat greenComponent;
@property (readonly) CGFloat blueComponent;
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
@property (readonly) void *graphicsPort;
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
typedef enum : NSUInteger { NSNonZeroWindingRule, NSEvenOddWindingRule } NSWindingRule;

@interface NSBezierPath : NSObject
+ (NSBezierPath *)bezierPath;
+ (NSBezierPath *)bezierPathWithRect:(NSRect)rect;
+ (NSBezierPath *)bezierPathWithOvalInRect:(NSRect)rect;
+ (NSBezierPath *)bezierPathWithRoundedRect:(NSRect)rect xRadius:(CGFloat)xRadius yRadius:(CGFloat)yRadius;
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
@property (readonly) CGFloat backingScaleFactor;
@end

@interface NSShadow : NSObject
@property (copy) NSColor *shadowColor;
@property CGSize shadowOffset;
@property CGFloat shadowBlurRadius;
- (void)set;
@end

