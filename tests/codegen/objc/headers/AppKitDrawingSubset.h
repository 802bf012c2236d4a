// What generated OS X text, gradient and image code calls beyond AppKitSubset.h, declared as
// AppKit declares it.
#pragma once
#include "AppKitSubset.h"
#include "DrawingAdditionsSubset.h"

typedef enum : NSUInteger {
    NSLeftTextAlignment = 0,
    NSRightTextAlignment = 2,
    NSCenterTextAlignment = 1
} NSTextAlignment;
// The argument type of systemFontSizeForControlSize, which turns a control size into a point size.
typedef enum : NSUInteger { NSRegularControlSize, NSSmallControlSize, NSMiniControlSize } NSControlSize;
// The values are separate bits, so both can be passed at once: 1 | 2 gives 3, which extends the
// end colours past both ends of the gradient.
typedef enum : NSUInteger {
    NSGradientDrawsBeforeStartingLocation = (1 << 0),
    NSGradientDrawsAfterEndingLocation = (1 << 1)
} NSGradientDrawingOptions;

// Besides the lookup by name, the methods return system fonts for particular uses, each at a size
// given by the caller. The list is deliberately closed: under automatic reference counting, clang
// rejects a call to a class method that is not declared here.
@interface NSFont : NSObject
+ (NSFont *)fontWithName:(NSString *)fontName size:(CGFloat)fontSize;
+ (NSFont *)systemFontOfSize:(CGFloat)fontSize;
+ (NSFont *)boldSystemFontOfSize:(CGFloat)fontSize;
+ (NSFont *)labelFontOfSize:(CGFloat)fontSize;
+ (NSFont *)messageFontOfSize:(CGFloat)fontSize;
+ (NSFont *)controlContentFontOfSize:(CGFloat)fontSize;
+ (NSFont *)menuFontOfSize:(CGFloat)fontSize;
+ (NSFont *)menuBarFontOfSize:(CGFloat)fontSize;
+ (NSFont *)paletteFontOfSize:(CGFloat)fontSize;
+ (NSFont *)titleBarFontOfSize:(CGFloat)fontSize;
+ (NSFont *)toolTipsFontOfSize:(CGFloat)fontSize;
// Class properties let generated code write NSFont.systemFontSize as well as the bracketed form.
// They are readonly, so an assignment fails the syntax check.
@property (class, readonly) CGFloat systemFontSize;
@property (class, readonly) CGFloat smallSystemFontSize;
@property (class, readonly) CGFloat labelFontSize;
+ (CGFloat)systemFontSizeForControlSize:(NSControlSize)controlSize;
@end
@interface NSParagraphStyle : NSObject
@property (class, readonly) NSParagraphStyle *defaultParagraphStyle;
@end
@interface NSMutableParagraphStyle : NSParagraphStyle
@property NSTextAlignment alignment;
@end
@interface NSString (NSStringDrawing)
- (void)drawInRect:(NSRect)rect withAttributes:(NSDictionary *)attrs;
- (NSRect)boundingRectWithSize:(NSSize)size options:(NSStringDrawingOptions)options attributes:(NSDictionary *)attributes;
@end
@interface NSGradient : NSObject
- (instancetype)initWithStartingColor:(NSColor *)startingColor endingColor:(NSColor *)endingColor;
- (instancetype)initWithColorsAndLocations:(NSColor *)firstColor, ...;
- (void)drawFromPoint:(NSPoint)startingPoint toPoint:(NSPoint)endingPoint options:(NSGradientDrawingOptions)options;
- (void)drawFromCenter:(NSPoint)startCenter radius:(CGFloat)startRadius toCenter:(NSPoint)endCenter radius:(CGFloat)endRadius options:(NSGradientDrawingOptions)options;
- (void)drawInBezierPath:(NSBezierPath *)path angle:(CGFloat)angle;
@end
@interface NSColor (Patterns)
+ (NSColor *)colorWithPatternImage:(NSImage *)image;
@end
@interface NSImage (Drawing)
- (CGImageRef)CGImageForProposedRect:(NSRect *)proposedDestRect context:(NSGraphicsContext *)referenceContext hints:(NSDictionary *)hints;
- (void)drawInRect:(NSRect)dstSpacePortionRect fromRect:(NSRect)srcSpacePortionRect operation:(NSUInteger)op fraction:(CGFloat)requestedAlpha;
- (void)drawInRect:(NSRect)dstSpacePortionRect fromRect:(NSRect)srcSpacePortionRect operation:(NSUInteger)op fraction:(CGFloat)requestedAlpha respectFlipped:(BOOL)respectContextIsFlipped hints:(NSDictionary *)hints;
@end
enum { NSCompositeSourceOver = 2 };
// These compare the coordinates exactly, with no tolerance, so values that differ by a rounding
// error count as unequal. Structs cannot be compared with == in C, which is why generated code
// needs functions for it.
BOOL NSEqualPoints(NSPoint aPoint, NSPoint bPoint);
BOOL NSEqualSizes(NSSize aSize, NSSize bSize);
BOOL NSEqualRects(NSRect aRect, NSRect bRect);
