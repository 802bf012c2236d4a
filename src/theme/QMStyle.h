#pragma once

#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Shadow.h"
#include "platform/Size.h"

// The interface theme: the colours, gradients and shadows with which the application draws
// its own controls, the interaction overlay of the canvas, the inspectors' editors, item
// thumbnails, catalog tiles and generated artwork, plus three size metrics.
//
// Each colour, gradient and shadow entry is built on its first request and then shared:
// every request returns a reference to the same object for the rest of the run, and an
// entry derived from others obtains them through their own functions, so bases are built
// on demand and shared too. Callers copy or read entries, never change them.
//
// A colour entry's slot can be given another colour (setColor):
// later requests return the new colour, while derived entries that already exist keep the
// colour they were built from. References handed out before stay valid (the replaced
// object is kept). No part of the application calls the setters.
class QMStyle {
public:
    QMStyle() = delete;

    // Canvas interaction: selection outlines, handles, origin marker, rotation, rubber band.
    static const qm::Color &selectedGraphicOutlineColor();
    static const qm::Color &controlPointFillColor();
    static const qm::Color &controlPointStrokeColor();
    static const qm::Color &selectedControlPointStrokeColor();
    static const qm::Color &ghostControlPointStrokeColor();
    static const qm::Color &originFillColor();
    static const qm::Color &originStrokeColor();
    static const qm::Color &rotationStrokeColor();
    static const qm::Color &selectionRectangleFillColor();
    static const qm::Color &selectionRectangleStrokeColor();

    // Metrics (plain values).
    static double controlPointRadius() { return 3; }
    static qm::Size colorButtonSize() { return {20, 20}; }
    static qm::Size linearityButtonSize() { return {14, 14}; }

    // Buttons and light controls.
    static const qm::Color &inspectorControlBaseColor();
    static const qm::Color &buttonTopColor();
    static const qm::Color &buttonBottomColor();
    static const qm::Color &buttonTopColorHighlited();
    static const qm::Color &buttonBottomColorHighlited();
    static const qm::Gradient &buttonGradient();
    static const qm::Gradient &buttonGradientHighlighted();
    static const qm::Color &headerButtonTop();
    static const qm::Color &headerButtonBottom();
    static const qm::Gradient &headerGradient();
    static const qm::Color &headerText();
    static const qm::Color &innerShadowColorLight();
    static const qm::Shadow &highlightInnerShadow();
    static const qm::Color &controlTextShadowColor();
    static const qm::Shadow &controlButtonShadow();
    static const qm::Shadow &sliderKnobShadow();
    static const qm::Color &textFieldInnerShadowColor();
    static const qm::Shadow &buttonInnerShadow();
    static const qm::Color &textFieldBkgColor();
    static const qm::Color &controlBorder();
    static const qm::Color &symbolColor();
    static const qm::Color &popUpTextColor();
    static const qm::Color &controlWhiteColor();
    static const qm::Color &controlHighliteOutlineColor();
    static const qm::Color &separatorColor();
    static const qm::Color &verticalSeparator();
    static const qm::Shadow &verticalSeparatorShadow();

    // Backgrounds, disclosure triangles and symbols.
    static const qm::Color &underlayColor();
    static const qm::Color &tableViewRowA(); // the very object of underlayColor
    static const qm::Color &tableViewRowB();
    static const qm::Color &tableViewSelectionColor1();
    static const qm::Gradient &tableViewSelectionGradient();
    static const qm::Color &disclosureColor1();
    static const qm::Color &disclosureColor2();
    static const qm::Gradient &outlineIconGradient();
    static const qm::Gradient &toolbarIconGradient();
    static const qm::Shadow &iconInnerShadow();

    // Inspector editors.
    static const qm::Color &colorGradientButton();
    static const qm::Color &tickersColor();
    static const qm::Color &gradientFrameColor();
    static const qm::Color &crossColor();
    static const qm::Gradient &crossGradient();
    static const qm::Gradient &crossGradientDarker();
    static const qm::Gradient &crossGradientMoreDarker();
    static const qm::Color &shadowRingColor();
    static const qm::Color &strokeOnColor();
    static const qm::Color &strokeOffColor();
    static const qm::Color &pointOffColor();
    static const qm::Color &offUp();
    static const qm::Color &offDown();
    static const qm::Gradient &segmentIconOffGradient();
    static const qm::Color &segmentedShadowColorBasic();
    static const qm::Shadow &segmentedIconShadow();
    static const qm::Color &segmentedIconShadowInnerOffColor();
    static const qm::Shadow &segmentedIconShadowInnerOff();
    static const qm::Color &pickerRingColor();
    static const qm::Shadow &pickerRingShadow();
    static const qm::Color &numberViewBackgroundColor();
    static const qm::Color &numberViewStrokeColor();
    static const qm::Color &numberViewShadowColor();
    static const qm::Shadow &numberViewInnerShadow();

    // Library items and the catalog.
    static const qm::Color &thumbnailFrame();
    static const qm::Color &dropBaseColor();
    static const qm::Shadow &dropInnerShadow();
    static const qm::Shadow &symbolEdgeShadow();
    static const qm::Color &symbolHighlightColor();

    // Generated artwork: cursors, chips and export-format icons.
    static const qm::Color &blueCursorColor();
    static const qm::Shadow &cursorButtonShadow();
    static const qm::Color &penCursorColor();
    static const qm::Color &penCursorHandleGradientMid();
    static const qm::Color &penCursorTipGradientTop();
    static const qm::Gradient &penCursorHandleGradient();
    static const qm::Gradient &penCursorPinGradient();
    static const qm::Color &chipShadowBackgroundColor();
    static const qm::Color &chipInnerColor();
    static const qm::Color &chipInnerColor2();
    static const qm::Gradient &chipVerticalInnerGradient();
    static const qm::Shadow &chipShadow();
    static const qm::Shadow &chipFrameShadow();
    static const qm::Color &textIconColor();
    static const qm::Color &innerShadowColor();
    static const qm::Shadow &iconTextShadow();
    static const qm::Color &iconShadowColor();
    static const qm::Shadow &iconShadow();
    static const qm::Color &pageTColor();
    static const qm::Color &pageBColor();
    static const qm::Gradient &pageGradient();
    static const qm::Color &srcTColor();
    static const qm::Color &srcBColor();
    static const qm::Gradient &srcGradient();
    static const qm::Color &srcStrokeColor();
    static const qm::Color &svgTColor();
    static const qm::Color &svgBColor();
    static const qm::Gradient &svgGradient();
    static const qm::Color &pngTColor();
    static const qm::Color &pngBColor();
    static const qm::Gradient &pngGradient();
    static const qm::Color &pngStrokeColor();
    static const qm::Color &pdfTColor();
    static const qm::Color &pdfBColor();
    static const qm::Gradient &pdfGradient();
    static const qm::Color &tiffTColor();
    static const qm::Color &tiffBColor();
    static const qm::Gradient &tiffGradient();

    // Replaces the colour of an entry's slot: setColor(&QMStyle::underlayColor, colour).
    using ColorEntry = const qm::Color &(*)();
    static void setColor(ColorEntry entry, const qm::Color &color);
};
