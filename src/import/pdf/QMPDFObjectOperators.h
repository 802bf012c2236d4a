#pragma once

class QMPDFContent;

// The handlers of the XObject, inline image, marked-content and shading operators.
class QMPDFObjectOperators {
public:
    static void loadXObject(QMPDFContent &content);
    static void endInlineImage(QMPDFContent &content);
    static void markPoint(QMPDFContent &content);
    static void markPointWithProperties(QMPDFContent &content);
    static void beginMarkedSequence(QMPDFContent &content);
    static void beginMarkedSequenceWithProperties(QMPDFContent &content);
    static void endMarkedSequence(QMPDFContent &content);
    static void paintShading(QMPDFContent &content);
};
