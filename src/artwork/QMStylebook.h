#pragma once

#include <QString>

#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Image.h"
#include "platform/Rect.h"
#include "platform/Point.h"
#include "platform/Shadow.h"

struct QMArtworkCursor;

namespace qm {
class DrawingContext;
}

// The interface's main drawing class: its palette of colours, gradients and shadows, and
// the chrome of the dark controls, headers, bars, tabs and rows.
//
// The palette is built at once on first use and shared for the life of the process: each
// getter returns a reference to the same object every time. Draw methods paint into the
// caller's context in unflipped points and leave its transform, clip, alpha, blend mode,
// shadow and layers as they were. A null or empty title draws (and measures) no text.
class QMStylebook {
public:
    QMStylebook() = delete;

    // Colours, in the order they are built.
    static const qm::Color &borderColor();
    static const qm::Color &separatorColor();
    static const qm::Color &backgroundGradientBottom();
    static const qm::Color &backgroundGradientTop();
    static const qm::Color &staticTextColor();
    static const qm::Color &lighterStaticTextColor();
    static const qm::Color &buttonSymbolColor();
    static const qm::Color &tableTextColor(); // the very object of staticTextColor
    static const qm::Color &inspectorButtonGradientColor1();
    static const qm::Color &inspectorButtonGradientColor2();
    static const qm::Color &darkerSeparatorColor();
    static const qm::Color &stripeBaseColor();
    static const qm::Color &toolbarGradientColor();
    static const qm::Color &toolbarGradientColor2();
    static const qm::Color &centerHeaderToolbarGradientColor1();
    static const qm::Color &centerHeaderToolbarGradientColor();
    static const qm::Color &connectionColor();
    static const qm::Color &darkHighlightOverlay();
    static const qm::Color &tableSelectionColorTop();
    static const qm::Color &tableSelectionColorBottom();
    static const qm::Color &textFieldBackgroundColor();
    static const qm::Color &invalidColor();
    static const qm::Color &inspectorBoxBottomColor();
    static const qm::Color &lightSeparatorColor();
    static const qm::Color &tabTitleColor();
    static const qm::Color &tbAccNormalColor();
    static const qm::Color &tbAccOver();
    static const qm::Color &tbAccHighlight();
    static const qm::Color &tableTextColorSelected();
    static const qm::Color &thumbnailFrame();
    static const qm::Color &displayColorOff();
    static const qm::Color &disconnectedColor();
    static const qm::Color &connectedColor();
    static const qm::Color &highlightBlueColor();

    // Gradients.
    static const qm::Gradient &backgroundGradient();
    static const qm::Gradient &inspectorButtonGradient();
    static const qm::Gradient &centerStripeGradient();
    static const qm::Gradient &tableSelectionGradient();

    // Shadows.
    static const qm::Shadow &windowHighlight();
    static const qm::Shadow &toolbarTextShadow();
    static const qm::Shadow &headerTextShadow();
    static const qm::Shadow &exportIconShadow();

    // Headers, bars, tabs and rows.
    static void drawInspectorHeader(qm::DrawingContext &context, const qm::Rect &frame, const QString &title,
                                    bool isHighlighted);
    static void drawInspectorCollapseHeader(qm::DrawingContext &context, const qm::Rect &frame, const QString &title,
                                            bool isHighlighted, bool isPressed);
    static void drawInspectorHeaderLabel(qm::DrawingContext &context, const qm::Rect &frame, const QString &title);
    static void drawInspectorBox(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawStripeBar(qm::DrawingContext &context, const qm::Rect &frame, const QString &title);
    static void drawBrowserRowSelection(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawBrowserGroupRow(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawTabBarBackground(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawTab(qm::DrawingContext &context, const qm::Rect &frame, const QString &title, bool isHighlighted,
                        bool isHovered);
    static void drawTabCloseSymbol(qm::DrawingContext &context, const qm::Rect &frame, bool isHovered, bool isPressed);
    static void drawAddTab(qm::DrawingContext &context, const qm::Rect &frame, bool isHovered);
    static void drawMoreTab(qm::DrawingContext &context, const qm::Rect &frame, bool isHovered);
    static void drawToolbarPopUpButton(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawExportButton(qm::DrawingContext &context, const qm::Rect &frame, const QString &title,
                                 bool isHighlighted);

    // Buttons, fields, sliders and wells.
    static void drawSliderTrack(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawSliderKnob(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted);
    // A positive angle (degrees) turns the knob clockwise.
    static void drawCircularSlider(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted,
                                   double angle);
    static void drawStepper(qm::DrawingContext &context, const qm::Rect &frame, bool isTopHighlighted,
                            bool isBottomHighlighted);
    static void drawTextfield(qm::DrawingContext &context, const qm::Rect &frame, const QString &label,
                              const QString &rightLabel);
    static void drawPopUpButton(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted);
    static void drawCheckbox(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted, bool isPressed);
    static void drawLibraryItemWell(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted);
    static void drawConnectionButton(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted);
    static void drawConnectionCloseSymbol(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted,
                                          bool isValid);

    // Text-alignment icons, 19 × 19 points from the origin, and their kept images.
    static void drawTextAlignLeft(qm::DrawingContext &context);
    static void drawTextAlignCenter(qm::DrawingContext &context);
    static void drawTextAlignRight(qm::DrawingContext &context);
    static void drawTextAlignTop(qm::DrawingContext &context);
    static void drawTextAlignVerticalCenter(qm::DrawingContext &context);
    static void drawTextAlignBottom(qm::DrawingContext &context);
    static qm::Image imageOfTextAlignLeft(double scale = 1);
    static qm::Image imageOfTextAlignCenter(double scale = 1);
    static qm::Image imageOfTextAlignRight(double scale = 1);
    static qm::Image imageOfTextAlignTop(double scale = 1);
    static qm::Image imageOfTextAlignVerticalCenter(double scale = 1);
    static qm::Image imageOfTextAlignBottom(double scale = 1);

    // ---- Icons, buttons and headers -------------------------------------------------------
    // The scissors glyph, about 11.7 × 6.9 points around the centre, blades along +x turned by
    // −angle degrees.
    static void drawIconScissors(qm::DrawingContext &context, qm::Point center, double angle);
    // Scissors modes, 19 × 19.
    static void drawIconScissorsNone(qm::DrawingContext &context);
    static void drawIconScissorsVertical(qm::DrawingContext &context);
    static void drawIconScissorsHorizontal(qm::DrawingContext &context);
    static void drawIconScissorsVerticalAndHorizontal(qm::DrawingContext &context);
    static void drawIconExportStylebook(qm::DrawingContext &context); // 32 × 32
    static void drawIconStylebookMini(qm::DrawingContext &context);   // 25 × 25
    static void drawIconOutlineStylebook(qm::DrawingContext &context); // 16 × 16
    // 14 × 14: the warning sign in colour through a colour emoji font, a drawn sign without one.
    static void drawWarningIcon(qm::DrawingContext &context);
    // The family the warning sign takes its colour glyph from; empty when none is installed.
    // Tests point it at a family that does not exist to see the drawn sign.
    static QString colorEmojiFamily();
    static void setColorEmojiFamilyForTesting(const QString &family);
    static void drawDropDownButton(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted);
    static void drawPlainPopUpButton(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted,
                                     bool isHovered);
    static void drawRoundPlusButton(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted);
    static void drawRoundMinusButton(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted);
    static void drawPlainHeader(qm::DrawingContext &context, const qm::Rect &frame, const QString &title, bool topLine,
                                bool bottomLine);
    static void drawGeneralHeader(qm::DrawingContext &context, const qm::Rect &frame, const qm::Color &headerFillColor,
                                  const QString &title);
    static void drawUpperToolbar(qm::DrawingContext &context, const qm::Rect &frame);
    // The picture tiled into the upper toolbar: a small image of the application's own.
    static const qm::Image &semaphoreImage();

    // ---- Inspector and library illustrations -------------------------------------------------
    static void drawInspector(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawIdentityInspector(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawPositionInspector(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawTransformsInspector(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawFillInspector(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawStrokeInspector(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawShadowInspector(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawLibrary(qm::DrawingContext &context, const qm::Rect &frame, const qm::Color &libraryColor,
                            const qm::Gradient &libraryGradient, const qm::Gradient &libraryShadowGradient,
                            const qm::Image &libraryImage);
    static void drawColorsLibrary(qm::DrawingContext &context, const qm::Rect &frame, const qm::Color &libraryColor);
    static void drawGradientsLibrary(qm::DrawingContext &context, const qm::Rect &frame,
                                     const qm::Gradient &libraryGradient);
    static void drawShadowsLibrary(qm::DrawingContext &context, const qm::Rect &frame,
                                   const qm::Gradient &libraryShadowGradient);
    static void drawImagesLibrary(qm::DrawingContext &context, const qm::Rect &frame, const qm::Image &libraryImage);
    static void drawVariablesLibrary(qm::DrawingContext &context, const qm::Rect &frame);
    static void drawColorTableItem(qm::DrawingContext &context, const qm::Rect &frame, const qm::Color &libraryColor,
                                   const QString &title);
    static void drawGradientTableItem(qm::DrawingContext &context, const qm::Rect &frame,
                                      const qm::Gradient &libraryGradient, const QString &title);
    static void drawShadowTableItem(qm::DrawingContext &context, const qm::Rect &frame,
                                    const qm::Gradient &libraryShadowGradient, const QString &title);
    static void drawImageTableItem(qm::DrawingContext &context, const qm::Rect &frame, const qm::Image &libraryImage,
                                   const QString &title);
    static void drawVariableTableItem(qm::DrawingContext &context, const qm::Rect &frame, const QString &title);
    // 14 × 14 from the origin.
    static void drawColorThumbnail(qm::DrawingContext &context, const qm::Color &libraryColor);
    static void drawGradientThumbnail(qm::DrawingContext &context, const qm::Gradient &libraryGradient);
    static void drawShadowThumbnail(qm::DrawingContext &context, const qm::Gradient &libraryShadowGradient);
    static void drawImageThumbnail(qm::DrawingContext &context, const qm::Image &libraryImage);
    static void drawConnectionDot(qm::DrawingContext &context, bool isConnected); // 10 × 10

    // ---- Toolbar icons, 32 × 32 from the origin ------------------------------------------------
    static void drawIconRectangle(qm::DrawingContext &context, bool isHighlighted, bool isPressed);
    static void drawIconOval(qm::DrawingContext &context, bool isHighlighted, bool isPressed);
    static void drawIconText(qm::DrawingContext &context, bool isHighlighted, bool isPressed);
    static void drawIconBezier(qm::DrawingContext &context, bool isHighlighted, bool isPressed);
    static void drawIconPolygon(qm::DrawingContext &context, bool isHighlighted, bool isPressed);
    static void drawIconStar(qm::DrawingContext &context, bool isHighlighted, bool isPressed);
    static void drawIconFrame(qm::DrawingContext &context, bool isPressed);
    static void drawIconFront(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconBack(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconGroup(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconUngroup(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconUnion(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconIntersection(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconDifference(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconContract(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconExpand(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconFlipHorizontal(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconFlipVertical(qm::DrawingContext &context, bool isHighlighted);
    static void drawIconSymbol(qm::DrawingContext &context, bool isPressed);
    static void drawIconWyrdlink(qm::DrawingContext &context, bool isPressed);
    static void drawIconFeedback(qm::DrawingContext &context, bool isPressed);
    // The icon of a toolbar tool name (see the table in the .cpp); false, drawing nothing, for
    // an unknown name.
    static bool drawToolbarIcon(qm::DrawingContext &context, const QString &toolName, bool isHighlighted,
                                bool isPressed);
    // What a toolbar button shows: a clear image of the frame's size, the tool's icon, and for
    // a highlighted button whose icon does not mark highlighting itself a dark wash over the
    // painted pixels only. A clear image for an unknown name.
    static qm::Image toolbarButtonImage(const QString &toolName, qm::Size frameSize, bool isHighlighted,
                                        bool isPressed, double scale = 1);
    // The glyph hangs from the frame's top-left corner, unscaled.
    static void drawFullScreenIcon(qm::DrawingContext &context, const qm::Rect &frame, bool isHighlighted,
                                   bool isHovered);
    // 25 × 20, laid out for a flipped view (y down).
    static void drawBottomView(qm::DrawingContext &context, bool isPressed);
    static void drawLeftView(qm::DrawingContext &context, bool isPressed);

    // ---- Point, alignment and arrangement icons (23 × 15 and 15 × 15) -------------------------
    static void drawBezierIconSharpPoint(qm::DrawingContext &context);
    static void drawBezierIconRoundPoint(qm::DrawingContext &context);
    static void drawBezierIconRemovePoint(qm::DrawingContext &context);
    static void drawBezierIconDuplicatePoint(qm::DrawingContext &context);
    static void drawBezierIconRemoveSegment(qm::DrawingContext &context);
    static void drawBezierIconSplitSegment(qm::DrawingContext &context);
    static void drawBezierIconMergePoints(qm::DrawingContext &context);
    static void drawAlignIconVerticalTop(qm::DrawingContext &context);
    static void drawAlignIconVerticalCenter(qm::DrawingContext &context);
    static void drawAlignIconVerticalBottom(qm::DrawingContext &context);
    static void drawAlignIconHorizontalLeft(qm::DrawingContext &context);
    static void drawAlignIconHorizontalCenter(qm::DrawingContext &context);
    static void drawAlignIconHorizontalRight(qm::DrawingContext &context);
    static void drawDistributeIconVertically(qm::DrawingContext &context);
    static void drawDistributeIconHorizontally(qm::DrawingContext &context);
    static void drawIconArrangeInRow(qm::DrawingContext &context);
    static void drawIconArrangeInColumn(qm::DrawingContext &context);
    static void drawIconArrangeInGrid(qm::DrawingContext &context);

    // ---- Control icons of the phone toolkit, 23 × 15 -------------------------------------------
    static void drawIconUIButton(qm::DrawingContext &context);
    static void drawIconUIStepper(qm::DrawingContext &context);
    static void drawIconUIProgressView(qm::DrawingContext &context);
    static void drawIconUISwitch(qm::DrawingContext &context);
    static void drawIconUISlider(qm::DrawingContext &context);
    static void drawIconUISegmentedControl(qm::DrawingContext &context);
    static void drawIconUITextField(qm::DrawingContext &context);
    static void drawIconUIBarButtonItemBack(qm::DrawingContext &context);
    static void drawIconUIBarButtonItem(qm::DrawingContext &context);
    static void drawIconUIToolbar(qm::DrawingContext &context);
    static void drawIconUITabBar(qm::DrawingContext &context);
    static void drawIconUINavigationBar(qm::DrawingContext &context);
    static void drawIconUISearchBar(qm::DrawingContext &context);
    static void drawCanvas7(qm::DrawingContext &context); // draws nothing

    // ---- Editor marks, no-symbol sign and document icons ---------------------------------------
    // Only the frame's x and top edge place the diamond.
    static void drawLinearityStop(qm::DrawingContext &context, const qm::Rect &frame, const qm::Color &stopColor,
                                  bool isHighlighted);
    static void drawCenterCrosss(qm::DrawingContext &context, const qm::Rect &frame, const qm::Color &crossColor,
                                 bool isHighlighted);
    static void drawIconNoSymbol(qm::DrawingContext &context); // 40 × 25
    static void drawStylebook(qm::DrawingContext &context);    // 32 × 32
    static void drawIcon(qm::DrawingContext &context);         // 1024 × 1024
    // The Images illustration, 32 × 32: two tilted photo prints.
    static void drawImages(qm::DrawingContext &context);
    // Its silhouettes in the coordinates of their prints: the palm of the back print and the
    // bridge of the front print (which its print's clip cuts).
    static qm::BezierPath imagesPalmSilhouette();
    static qm::BezierPath imagesBridgeSilhouette();

    // ---- Kept images of the fixed-size pictures ------------------------------------------------
    static qm::Image imageOfIconScissorsHorizontal(double scale = 1);
    static qm::Image imageOfIconScissorsVertical(double scale = 1);
    static qm::Image imageOfIconScissorsVerticalAndHorizontal(double scale = 1);
    static qm::Image imageOfIconScissorsNone(double scale = 1);
    static qm::Image imageOfIconExportStylebook(double scale = 1);
    static qm::Image imageOfIconStylebookMini(double scale = 1);
    static qm::Image imageOfIconOutlineStylebook(double scale = 1);
    static qm::Image imageOfWarningIcon(double scale = 1);
    static qm::Image imageOfBezierIconSharpPoint(double scale = 1);
    static qm::Image imageOfBezierIconRoundPoint(double scale = 1);
    static qm::Image imageOfBezierIconRemovePoint(double scale = 1);
    static qm::Image imageOfBezierIconDuplicatePoint(double scale = 1);
    static qm::Image imageOfBezierIconRemoveSegment(double scale = 1);
    static qm::Image imageOfBezierIconSplitSegment(double scale = 1);
    static qm::Image imageOfBezierIconMergePoints(double scale = 1);
    static qm::Image imageOfAlignIconHorizontalLeft(double scale = 1);
    static qm::Image imageOfAlignIconHorizontalCenter(double scale = 1);
    static qm::Image imageOfAlignIconHorizontalRight(double scale = 1);
    static qm::Image imageOfAlignIconVerticalTop(double scale = 1);
    static qm::Image imageOfAlignIconVerticalCenter(double scale = 1);
    static qm::Image imageOfAlignIconVerticalBottom(double scale = 1);
    static qm::Image imageOfDistributeIconVertically(double scale = 1);
    static qm::Image imageOfDistributeIconHorizontally(double scale = 1);
    static qm::Image imageOfIconArrangeInColumn(double scale = 1);
    static qm::Image imageOfIconArrangeInRow(double scale = 1);
    static qm::Image imageOfIconArrangeInGrid(double scale = 1);
    static qm::Image imageOfIconUIButton(double scale = 1);
    static qm::Image imageOfIconUIStepper(double scale = 1);
    static qm::Image imageOfIconUIProgressView(double scale = 1);
    static qm::Image imageOfIconUISwitch(double scale = 1);
    static qm::Image imageOfIconUISlider(double scale = 1);
    static qm::Image imageOfIconUISegmentedControl(double scale = 1);
    static qm::Image imageOfIconUITextField(double scale = 1);
    static qm::Image imageOfIconUIBarButtonItemBack(double scale = 1);
    static qm::Image imageOfIconUIBarButtonItem(double scale = 1);
    static qm::Image imageOfIconUIToolbar(double scale = 1);
    static qm::Image imageOfIconUITabBar(double scale = 1);
    static qm::Image imageOfIconUINavigationBar(double scale = 1);
    static qm::Image imageOfIconUISearchBar(double scale = 1);
    static qm::Image imageOfIconNoSymbol(double scale = 1);
    static qm::Image imageOfStylebook(double scale = 1);
    static qm::Image imageOfImages(double scale = 1);
    // The hover cursor over a canvas where the chosen symbol cannot be placed: the no-symbol
    // image with its hot spot at (20, 12) from the top-left.
    static QMArtworkCursor noSymbolCursor(double scale = 1);
};
