// What generated iOS text, gradient and image code calls beyond UIKitSubset.h, declared as
// UIKit declares it.
#pragma once
#include "UIKitSubset.h"
#include "DrawingAdditionsSubset.h"

// Centre is 1 and right is 2 here, the UIKit numbering; AppKit has long used the reverse order on
// Intel Macs, so these values must not be shared with OS X code.
typedef enum : NSInteger { NSTextAlignmentLeft = 0, NSTextAlignmentCenter = 1, NSTextAlignmentRight = 2 } NSTextAlignment;
// Anonymous, so these are plain integer constants with the same values as NSTextAlignment.
// Objective-C converts them implicitly: UITextAlignmentCenter reaches an NSTextAlignment parameter
// as 1.
enum { UITextAlignmentLeft = 0, UITextAlignmentCenter = 1, UITextAlignmentRight = 2 };
// Likewise a plain constant; it converts implicitly to the NSLineBreakMode parameter of the
// withFont: methods below.
enum { UILineBreakModeWordWrap = 0 };
@interface UIFont : NSObject
+ (UIFont *)fontWithName:(NSString *)fontName size:(CGFloat)fontSize;
+ (UIFont *)systemFontOfSize:(CGFloat)fontSize;
+ (UIFont *)boldSystemFontOfSize:(CGFloat)fontSize;
+ (UIFont *)italicSystemFontOfSize:(CGFloat)fontSize;
// As a class property it can be read both as UIFont.labelFontSize and as [UIFont labelFontSize],
// so either spelling passes a syntax check.
@property (class, readonly) CGFloat labelFontSize;
@property (class, readonly) CGFloat buttonFontSize;
@property (class, readonly) CGFloat smallSystemFontSize;
@property (class, readonly) CGFloat systemFontSize;
@end
@interface NSParagraphStyle : NSObject
@property (class, readonly) NSParagraphStyle *defaultParagraphStyle;
@end
@interface NSMutableParagraphStyle : NSParagraphStyle
@property NSTextAlignment alignment;
@end
@interface NSString (NSStringDrawing)
- (void)drawInRect:(CGRect)rect withAttributes:(NSDictionary *)attrs;
- (CGRect)boundingRectWithSize:(CGSize)size options:(NSStringDrawingOptions)options attributes:(NSDictionary *)attributes context:(id)context;
- (CGSize)sizeWithFont:(UIFont *)font constrainedToSize:(CGSize)size lineBreakMode:(NSLineBreakMode)lineBreakMode;
- (CGSize)drawInRect:(CGRect)rect withFont:(UIFont *)font lineBreakMode:(NSLineBreakMode)lineBreakMode alignment:(NSTextAlignment)alignment;
@end
@interface UIColor (Patterns)
+ (UIColor *)colorWithPatternImage:(UIImage *)image;
@end
@interface UIImage (CoreGraphics)
@property (readonly) CGImageRef CGImage;
@end
