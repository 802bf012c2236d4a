// The Core Graphics calls of generated OS X drawing code, declared as the platform declares them
// and carried out through GNUstep's AppKit, which has no Core Graphics. Paths, colours and
// transforms draw faithfully; transparency layers, context alpha, blend modes and shadows have
// no GNUstep equivalent: those calls only mark the drawing as unfaithful (qmUnfaithfulCalls), so
// a picture that relied on them is never taken for agreement.
#pragma once
#import <AppKit/AppKit.h>

typedef NSPoint CGPoint;
typedef NSSize CGSize;
typedef NSRect CGRect;
typedef struct CGAffineTransform { CGFloat a, b, c, d; CGFloat tx, ty; } CGAffineTransform;
// GNUstep declares CGContextRef and -[NSGraphicsContext CGContext]; the functions below draw in
// the current context whatever they are given.
typedef struct CGColor *CGColorRef;
typedef const void *CFArrayRef;
typedef int32_t CGBlendMode;
enum { kCGBlendModeNormal, kCGBlendModeMultiply, kCGBlendModeScreen, kCGBlendModeOverlay, kCGBlendModeDarken,
       kCGBlendModeLighten, kCGBlendModeColorDodge, kCGBlendModeColorBurn, kCGBlendModeSoftLight,
       kCGBlendModeHardLight, kCGBlendModeDifference, kCGBlendModeExclusion, kCGBlendModeHue,
       kCGBlendModeSaturation, kCGBlendModeColor, kCGBlendModeLuminosity, kCGBlendModeClear, kCGBlendModeCopy,
       kCGBlendModeSourceIn, kCGBlendModeSourceOut };

static const CGPoint CGPointZero = {0, 0};
static const CGSize CGSizeZero = {0, 0};

// Calls whose effect GNUstep cannot draw, counted since the program started.
static int qmUnfaithfulCalls = 0;

static inline void CGContextSaveGState(CGContextRef c)
{
    (void)c;
    [NSGraphicsContext saveGraphicsState];
}

static inline void CGContextRestoreGState(CGContextRef c)
{
    (void)c;
    [NSGraphicsContext restoreGraphicsState];
}

static inline void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty)
{
    (void)c;
    NSAffineTransform *t = [NSAffineTransform transform];
    [t translateXBy: tx yBy: ty];
    [t concat];
}

static inline void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy)
{
    (void)c;
    NSAffineTransform *t = [NSAffineTransform transform];
    [t scaleXBy: sx yBy: sy];
    [t concat];
}

static inline void CGContextRotateCTM(CGContextRef c, CGFloat angle)
{
    (void)c;
    NSAffineTransform *t = [NSAffineTransform transform];
    [t rotateByRadians: angle];
    [t concat];
}

static inline CGAffineTransform CGContextGetCTM(CGContextRef c)
{
    (void)c;
    NSAffineTransformStruct m = [[[NSGraphicsContext currentContext] GSCurrentCTM] transformStruct];
    CGAffineTransform t = {m.m11, m.m12, m.m21, m.m22, m.tX, m.tY};
    return t;
}

static inline CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point)
{
    (void)c;
    NSAffineTransform *t = [[[[NSGraphicsContext currentContext] GSCurrentCTM] copy] autorelease];
    [t invert];
    return [t transformPoint: point];
}

static inline void CGContextClipToRect(CGContextRef c, CGRect rect)
{
    (void)c;
    NSRectClip(rect);
}

static inline void CGContextSetAlpha(CGContextRef c, CGFloat alpha)
{
    (void)c;
    if (alpha != 1)
        ++qmUnfaithfulCalls;
}

static inline void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode)
{
    (void)c;
    if (mode != kCGBlendModeNormal)
        ++qmUnfaithfulCalls;
}

// Stands in for the layer's own state, so that what the layer changes ends with it.
static inline void CGContextBeginTransparencyLayer(CGContextRef c, CFArrayRef auxiliaryInfo)
{
    (void)auxiliaryInfo;
    ++qmUnfaithfulCalls;
    CGContextSaveGState(c);
}

static inline void CGContextEndTransparencyLayer(CGContextRef c)
{
    CGContextRestoreGState(c);
}

static inline void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color)
{
    (void)c;
    (void)offset;
    (void)blur;
    if (color)
        ++qmUnfaithfulCalls;
}
