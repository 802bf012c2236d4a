#pragma once

class QMPDFContent;

// The handlers of the text object, state, positioning and showing operators. Text is built
// in runs: BT and every Td, TD and Tm start one, ET and the next repositioning end it.
// Numbers that are not finite leave the state as it was.
struct QMPDFTextOperators {
    static void beginTextObject(QMPDFContent &content);
    static void endTextObject(QMPDFContent &content);
    static void setCharacterSpacing(QMPDFContent &content);
    static void setWordSpacing(QMPDFContent &content);
    static void setHorizontalScaling(QMPDFContent &content);
    static void setLeading(QMPDFContent &content);
    static void setFont(QMPDFContent &content);
    static void setRenderingMode(QMPDFContent &content);
    static void setRise(QMPDFContent &content);
    static void moveToNextLineBy(QMPDFContent &content);
    static void moveToNextLineWithLeading(QMPDFContent &content);
    static void setTextTransform(QMPDFContent &content);
    static void moveToNextLine(QMPDFContent &content);
    static void showText(QMPDFContent &content);
    static void showTextOnNewLine(QMPDFContent &content);
    static void showTextOnNewLineWithSpacing(QMPDFContent &content);
    static void showTextWithIndividualSpacing(QMPDFContent &content);
};
