// What an iOS Stylebook calls beyond drawing code: image contexts, resizable images and the UIKit
// controls it styles, declared as UIKit declares them.
#pragma once
#include "UIKitDrawingSubset.h"

// Clang's mark for a method whose result points into the receiver's own memory. Under ARC the
// compiler then keeps the receiver alive longer, so that the pointer does not dangle.
#define NS_RETURNS_INNER_POINTER __attribute__((objc_returns_inner_pointer))
// Expands to nothing, so a property typed IBOutletCollection(UIButton) NSArray * is parsed as
// NSArray *. The class name is dropped with it and is therefore not checked.
#define IBOutletCollection(ClassName)

// The order top, left, bottom, right matters, because UIEdgeInsetsMake fills the fields by
// position.
typedef struct UIEdgeInsets { CGFloat top, left, bottom, right; } UIEdgeInsets;
// UIEdgeInsetsMake(1, 2, 3, 4) gives top 1, left 2, bottom 3 and right 4. It has a body, unlike
// the UIGraphics functions below, and static inline lets several sources include it without
// clashing at link time.
static inline UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right)
{
    UIEdgeInsets insets = {top, left, bottom, right};
    return insets;
}
// Horizontal comes first, and UIOffsetMake relies on that order. To go into an attributes
// dictionary, which holds objects only, the struct is boxed with valueWithUIOffset:.
typedef struct UIOffset { CGFloat horizontal, vertical; } UIOffset;
static inline UIOffset UIOffsetMake(CGFloat horizontal, CGFloat vertical)
{
    UIOffset offset = {horizontal, vertical};
    return offset;
}
typedef enum : NSInteger { UIImageResizingModeTile, UIImageResizingModeStretch } UIImageResizingMode;
// Consecutive values 0, 1 and 2, not bits: they must not be combined with the | operator.
typedef enum : NSInteger {
    UIImageRenderingModeAutomatic,
    UIImageRenderingModeAlwaysOriginal,
    UIImageRenderingModeAlwaysTemplate
} UIImageRenderingMode;
// Bits that may be combined: highlighted and selected together are 1 | 4 = 5. Normal is 0, the
// absence of the other states, so testing for it with & never succeeds; compare with == instead.
typedef enum : NSUInteger {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2
} UIControlState;
// Only the default metrics are declared, so code that names another one fails the syntax check as
// undeclared.
typedef enum : NSInteger { UIBarMetricsDefault } UIBarMetrics;
typedef enum : NSInteger { UIBarPositionAny } UIBarPosition;
// An alias, not a type of its own: UIBarPositionAny can be passed to the toolbar setters without a
// cast.
typedef UIBarPosition UIToolbarPosition;
typedef enum : NSInteger { UITextBorderStyleNone } UITextBorderStyle;
typedef enum : NSInteger { UISearchBarIconSearch } UISearchBarIcon;

// Pushes a new current context, which must be balanced by UIGraphicsEndImageContext. The scale is
// pixels per point: 10 points at scale 2 make 20 pixels.
void UIGraphicsBeginImageContextWithOptions(CGSize size, BOOL opaque, CGFloat scale);
// Has to be called between begin and end, because it reads the context that is current at that
// moment.
UIImage *UIGraphicsGetImageFromCurrentImageContext(void);
void UIGraphicsEndImageContext(void);
// Declared without a definition, which is enough for a syntax check but not for linking.
extern NSString *const UITextAttributeTextShadowOffset;
extern NSString *const UITextAttributeTextShadowColor;

@interface UIImage (Resizing)
- (UIImage *)resizableImageWithCapInsets:(UIEdgeInsets)capInsets resizingMode:(UIImageResizingMode)resizingMode;
- (UIImage *)imageWithRenderingMode:(UIImageRenderingMode)renderingMode;
@end
@interface NSValue : NSObject
+ (NSValue *)valueWithUIOffset:(UIOffset)insets;
@end
@interface NSArray (Enumeration)
- (NSUInteger)countByEnumeratingWithState:(void *)state objects:(id *)buffer count:(NSUInteger)len;
@end

@interface UIView : NSObject
@end
@interface UIControl : UIView
@end
@interface UILabel : UIView
@property (retain) UIFont *font;
@property CGSize shadowOffset;
@end
@interface UIButton : UIControl
@property (readonly) UILabel *titleLabel;
- (void)setBackgroundImage:(UIImage *)image forState:(UIControlState)state;
- (void)setTitleColor:(UIColor *)color forState:(UIControlState)state;
- (void)setTitleShadowColor:(UIColor *)color forState:(UIControlState)state;
@end
@interface UIStepper : UIControl
@end
@interface UIProgressView : UIView
@property (retain) UIImage *progressImage;
// A progress view takes one image per part as a property, whereas UISlider below needs a setter
// call for each control state.
@property (retain) UIImage *trackImage;
@end
@interface UISwitch : UIControl
@property (retain) UIImage *onImage;
@property (retain) UIImage *offImage;
@end
@interface UISlider : UIControl
- (void)setMinimumTrackImage:(UIImage *)image forState:(UIControlState)state;
- (void)setMaximumTrackImage:(UIImage *)image forState:(UIControlState)state;
- (void)setThumbImage:(UIImage *)image forState:(UIControlState)state;
@end
@interface UISegmentedControl : UIControl
- (void)setDividerImage:(UIImage *)dividerImage forLeftSegmentState:(UIControlState)leftState rightSegmentState:(UIControlState)rightState barMetrics:(UIBarMetrics)barMetrics;
- (void)setBackgroundImage:(UIImage *)backgroundImage forState:(UIControlState)state barMetrics:(UIBarMetrics)barMetrics;
- (void)setTitleTextAttributes:(NSDictionary *)attributes forState:(UIControlState)state;
@end
@interface UITextField : UIControl
@property (retain) UIImage *background;
// UIKit ignores this image unless background is set too, so the two belong together.
@property (retain) UIImage *disabledBackground;
@property UITextBorderStyle borderStyle;
@property (retain) UIFont *font;
@property (retain) UIColor *textColor;
@end
@interface UIToolbar : UIView
- (void)setBackgroundImage:(UIImage *)backgroundImage forToolbarPosition:(UIToolbarPosition)topOrBottom barMetrics:(UIBarMetrics)barMetrics;
- (void)setShadowImage:(UIImage *)shadowImage forToolbarPosition:(UIToolbarPosition)topOrBottom;
@end
@interface UITabBar : UIView
@property (retain) UIImage *backgroundImage;
@property (retain) UIImage *shadowImage;
@property (retain) UIImage *selectionIndicatorImage;
@end
@interface UINavigationBar : UIView
- (void)setBackgroundImage:(UIImage *)backgroundImage forBarMetrics:(UIBarMetrics)barMetrics;
@property (retain) UIImage *shadowImage;
@property (retain) UIImage *backIndicatorImage;
// UIKit wants this mask set along with backIndicatorImage; a custom back indicator needs both.
@property (retain) UIImage *backIndicatorTransitionMaskImage;
// Copied, unlike the retained images above: changing a mutable dictionary after assigning it does
// not alter the bar.
@property (copy) NSDictionary *titleTextAttributes;
@end
@interface UISearchBar : UIView
- (void)setBackgroundImage:(UIImage *)backgroundImage forBarPosition:(UIBarPosition)barPosition barMetrics:(UIBarMetrics)barMetrics;
@property (retain) UIImage *scopeBarBackgroundImage;
- (void)setSearchFieldBackgroundImage:(UIImage *)backgroundImage forState:(UIControlState)state;
- (void)setScopeBarButtonBackgroundImage:(UIImage *)backgroundImage forState:(UIControlState)state;
- (void)setScopeBarButtonDividerImage:(UIImage *)dividerImage forLeftSegmentState:(UIControlState)leftState rightSegmentState:(UIControlState)rightState;
- (void)setScopeBarButtonTitleTextAttributes:(NSDictionary *)attributes forState:(UIControlState)state;
- (void)setImage:(UIImage *)iconImage forSearchBarIcon:(UISearchBarIcon)icon state:(UIControlState)state;
@end
@interface UIBarButtonItem : NSObject
- (void)setBackgroundImage:(UIImage *)backgroundImage forState:(UIControlState)state barMetrics:(UIBarMetrics)barMetrics;
- (void)setTitleTextAttributes:(NSDictionary *)attributes forState:(UIControlState)state;
@end
@interface UIImageView : UIView
@property (retain) UIImage *image;
@end
@interface UITabBarItem : NSObject
@property (retain) UIImage *selectedImage;
@end
