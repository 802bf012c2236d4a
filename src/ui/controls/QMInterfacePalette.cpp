/*
 * Translates theme colours into a Qt palette and a popover background. palette() reads the theme
 * afresh at each call and returns plain values, so install() has to run again before a changed
 * theme colour shows. Both use the inspector box's bottom colour as their ground, which keeps
 * popovers and windows alike.
 */
#include "ui/controls/QMInterfacePalette.h"

#include <QApplication>

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"

QPalette QMInterfacePalette::palette()
{
    const QColor ground = QMControlDrawing::qColor(QMStylebook::inspectorBoxBottomColor());
    const QColor text = QMControlDrawing::qColor(QMStylebook::staticTextColor());
    const QColor field = QMControlDrawing::qColor(QMStylebook::textFieldBackgroundColor());
    const QColor button = QMControlDrawing::qColor(QMStylebook::inspectorButtonGradientColor1());
    const QColor selection = QMControlDrawing::qColor(QMStylebook::tableSelectionColorTop());
    const QColor selectedText = QMControlDrawing::qColor(QMStylebook::tableTextColorSelected());
    // Disabled texts are made from this too: darker(130) divides its brightness by 1.3, so 130
    // becomes 100.
    const QColor border = QMControlDrawing::qColor(QMStylebook::borderColor());
    // Qt derives the roles not set below, such as Light and Dark, from these two colours.
    QPalette palette(button, ground);
    // Without a group, setColor fills the active, inactive and disabled groups alike, so the
    // fading of disabled texts has to come after this loop.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                           QPalette::ToolTipText})
        palette.setColor(role, text);
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::ToolTipBase})
        palette.setColor(role, field);
    palette.setColor(QPalette::AlternateBase, ground);
    palette.setColor(QPalette::Window, ground);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Mid, border);
    palette.setColor(QPalette::Highlight, selection);
    palette.setColor(QPalette::HighlightedText, selectedText);
    palette.setColor(QPalette::BrightText, selectedText);
    // Disabled texts fade, but stay apart from the ground.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, border.darker(130));
    return palette;
}

QMPopoverAppearance QMInterfacePalette::popoverAppearance()
{
    const qm::Color &ground = QMStylebook::inspectorBoxBottomColor();
    return {7, 5, ground, ground};
}

void QMInterfacePalette::install()
{
    QApplication::setPalette(palette());
}
