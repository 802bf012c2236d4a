// The part of Core Graphics (and the C headers it stands on) that generated drawing code calls on
// both platforms, declared as the platform declares it.
#pragma once
#include <math.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

// A double, as on the 64-bit platforms, so format strings and pointers to CGFloat are checked
// against that width.
typedef double CGFloat;
// An integer type rather than a true boolean: only the low eight bits survive a conversion, so 256
// becomes 0.
typedef signed char BOOL;
// The casts give the constants the type BOOL instead of int.
#define YES ((BOOL)1)
#define NO ((BOOL)0)
typedef long NSInteger;
typedef unsigned long NSUInteger;
// The chosen argument is evaluated twice, so an expression with side effects, such as i++, must
// not be passed.
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define MIN(a, b) ((a) < (b) ? (a) : (b))

struct CGPoint { CGFloat x; CGFloat y; };
typedef struct CGPoint CGPoint;
struct CGSize { CGFloat width; CGFloat height; };
typedef struct CGSize CGSize;
struct CGRect { CGPoint origin; CGSize size; };
typedef struct CGRect CGRect;
// A point maps to x' = a * x + c * y + tx and y' = b * x + d * y + ty.
struct CGAffineTransform { CGFloat a, b, c, d; CGFloat tx, ty; };
typedef struct CGAffineTransform CGAffineTransform;
// The reference types point to structs that are left undefined here, so code can pass them around
// but not look inside.
typedef struct CGContext *CGContextRef;
typedef struct CGColor *CGColorRef;
typedef struct CGColorSpace *CGColorSpaceRef;
typedef struct CGGradient *CGGradientRef;
// Unlike the context and gradient references, this one points to const, so a path received through
// it is for reading.
typedef const struct CGPath *CGPathRef;
typedef const struct __CFArray *CFArrayRef;
typedef int32_t CGBlendMode;
// The values count up from 0 in the platform's order, which puts kCGBlendModeSourceOut at 19. A
// name added in the middle would shift those after it.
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
// A positive amount shrinks the rectangle from both sides, and a negative one grows it.
CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy);
CGRect CGPathGetPathBoundingBox(CGPathRef path);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
// This and the next two put the new step before the existing transform, so points go through the
// newest step first.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
// Saves and restores must be paired; a restore brings back the clip, alpha, blend mode, shadow and
// transform together.
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
// The angle is in radians.
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
CGAffineTransform CGContextGetCTM(CGContextRef c);
CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point);
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode);
// Inside the new layer alpha returns to 1, the blend mode to normal and the shadow to none. The
// values set beforehand apply when the finished layer is composited, so they must be set before
// this call.
void CGContextBeginTransparencyLayer(CGContextRef c, CFArrayRef auxiliaryInfo);
void CGContextEndTransparencyLayer(CGContextRef c);
// A NULL colour turns shadows off, whatever the offset and blur.
void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color);
void CGContextClipToRect(CGContextRef c, CGRect rect);
CGFloat CGColorGetAlpha(CGColorRef color);
// The caller owns the result and must release it. Automatic reference counting does not manage
// this type, so the release is needed in both memory modes.
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
void CGColorSpaceRelease(CGColorSpaceRef space);
// Also returns an owned object, to be paired with CGGradientRelease. With NULL locations the
// colours are spread evenly from 0 to 1.
CGGradientRef CGGradientCreateWithColors(CGColorSpaceRef space, CFArrayRef colors, const CGFloat *locations);
void CGGradientRelease(CGGradientRef gradient);
