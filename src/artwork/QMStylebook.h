#pragma once

#include <QString>

#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Image.h"
#include "platform/Rect.h"
#include "platform/Shadow.h"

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
};
