// What generated text, gradient, image and expression code calls beyond shapes and colours, on
// both platforms: Core Graphics and Foundation, declared as the platforms declare them.
#pragma once
#include "FoundationSubset.h"

#ifndef nil
// Guarded so that a definition made earlier is kept. The cast gives it an object type.
#define nil ((id)0)
#endif

typedef struct CGImage *CGImageRef;
typedef uint32_t CGGradientDrawingOptions;
// Single bits that may be combined: 1 | 2 gives 3. With 0, nothing is painted beyond the
// gradient's ends.
enum { kCGGradientDrawsBeforeStartLocation = (1 << 0), kCGGradientDrawsAfterEndLocation = (1 << 1) };
void CGContextDrawLinearGradient(CGContextRef c, CGGradientRef gradient, CGPoint startPoint, CGPoint endPoint,
                                 CGGradientDrawingOptions options);
void CGContextDrawRadialGradient(CGContextRef c, CGGradientRef gradient, CGPoint startCenter, CGFloat startRadius,
                                 CGPoint endCenter, CGFloat endRadius, CGGradientDrawingOptions options);
// Repeats the image to fill the current clip, so a clip must be set first to keep the tiles within
// a shape.
void CGContextDrawTiledImage(CGContextRef c, CGRect rect, CGImageRef image);
void CGContextSetPatternPhase(CGContextRef c, CGSize phase);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
// A transform that has no inverse, such as one that scales by 0, comes back unchanged.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t);
// These comparisons return the C type bool, whereas their AppKit counterparts return BOOL.
bool CGPointEqualToPoint(CGPoint point1, CGPoint point2);
bool CGSizeEqualToSize(CGSize size1, CGSize size2);
bool CGRectEqualToRect(CGRect rect1, CGRect rect2);

// Both methods hand ownership to the caller, so code without automatic reference counting has to
// release the result.
@interface NSObject (Copying)
- (id)copy;
- (id)mutableCopy;
@end
@interface NSString (Additions)
+ (instancetype)stringWithFormat:(NSString *)format, ...;
- (NSString *)stringByAppendingString:(NSString *)aString;
- (NSString *)stringByAppendingFormat:(NSString *)format, ...;
- (BOOL)isEqualToString:(NSString *)aString;
@end
@interface NSMutableArray : NSArray
+ (instancetype)array;
- (void)addObject:(id)anObject;
@end
typedef enum : NSInteger { NSStringDrawingUsesLineFragmentOrigin = 1 << 0 } NSStringDrawingOptions;
typedef enum : NSInteger { NSLineBreakByWordWrapping = 0 } NSLineBreakMode;
// The keys under which font, colour and paragraph style go into a text attributes dictionary. The
// const applies to the pointer, so the keys cannot be reassigned.
extern NSString *const NSFontAttributeName;
extern NSString *const NSForegroundColorAttributeName;
extern NSString *const NSParagraphStyleAttributeName;
