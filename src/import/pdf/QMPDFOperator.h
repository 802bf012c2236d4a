#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

class QMPDFContent;

// One content-stream operator the interpreter knows: its token, display name, callback name
// (unique), category and handler. The handler pops its own operands from the content.
class QMPDFOperator {
public:
    using Handler = void (*)(QMPDFContent &);

    QMPDFOperator(const char *name, const char *symbol, const char *callback, Handler handler)
        : m_name(QString::fromUtf8(name)), m_symbol(symbol), m_callback(QString::fromLatin1(callback)),
          m_handler(handler)
    {
    }

    const QString &name() const { return m_name; }
    const QByteArray &symbol() const { return m_symbol; }
    const QString &callbackName() const { return m_callback; }
    const QString &category() const { return m_category; }
    void setCategory(const QString &category) { m_category = category; }
    void invokeInContext(QMPDFContent &content) const { m_handler(content); }

    // Every operator, built once: the builders' lists in turn, each operator with its builder's
    // category. d0, d1 and ID are not among them.
    static const std::vector<QMPDFOperator> &knownOperators();
    static const QMPDFOperator *operatorForCallbackName(const QString &name);
    static const QMPDFOperator *operatorForSymbol(const QByteArray &symbol);

    // The builders, one per category.
    static std::vector<QMPDFOperator> buildTextShowingOperators();
    static std::vector<QMPDFOperator> buildInlineImageOperators();
    static std::vector<QMPDFOperator> buildMarkedContentOperators();
    static std::vector<QMPDFOperator> buildGraphicsStateOperators();
    static std::vector<QMPDFOperator> buildPathPaintingOperators();
    static std::vector<QMPDFOperator> buildTextStateOperators();
    static std::vector<QMPDFOperator> buildCompatibilityOperators();
    static std::vector<QMPDFOperator> buildPathConstructionOperators();
    static std::vector<QMPDFOperator> buildShadingOperators();
    static std::vector<QMPDFOperator> buildClippingPathOperators();
    static std::vector<QMPDFOperator> buildTextPositioningOperators();
    static std::vector<QMPDFOperator> buildTextObjectOperators();
    static std::vector<QMPDFOperator> buildXObjectOperators();
    static std::vector<QMPDFOperator> buildColorOperators();

private:
    static std::vector<QMPDFOperator> buildOperators();

    QString m_name;
    QByteArray m_symbol;
    QString m_callback;
    QString m_category;
    Handler m_handler;
};
