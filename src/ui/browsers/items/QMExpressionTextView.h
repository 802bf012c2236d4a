#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <QColor>
#include <QPlainTextEdit>
#include <QTextLayout>

#include "expressions/PLError.h"

class QMExpressionTextView;

class QMExpressionTextViewDelegate {
public:
    virtual ~QMExpressionTextViewDelegate() = default;
    virtual void didClickOnError(QMExpressionTextView *view) = 0;
};

// The editable text of an expression: its tokens coloured as the user types, the range of the
// current error marked (tinted, underlined, a pointing hand over it), and a plain click on the
// mark reported to the delegate. Colours and marks are never text: they stay out of the undo
// stack and the model. They are handed to the layout's drawing of the visible lines only, so a
// keystroke costs a scan and no second layout of the whole text.
class QMExpressionTextView : public QPlainTextEdit {
public:
    enum Role { NumberRole, StringRole, FunctionRole, ConstantRole, CommentRole };
    struct ColourRun {
        int start = 0;
        int length = 0;
        Role role = NumberRole;
        friend bool operator==(const ColourRun &, const ColourRun &) = default;
    };

    explicit QMExpressionTextView(QWidget *parent = nullptr);

    // What highlighting colours in the text: none when the text does not scan.
    static std::vector<ColourRun> colourRuns(const QString &text);
    static QColor colorForRole(Role role);
    static QColor errorColor();
    static QColor errorBackgroundColor();
    static QColor errorUnderlineColor();

    void highlightSyntax();
    // Replaces the text without counting as the user's edit.
    void setString(const QString &text);
    QString string() const { return toPlainText(); }
    // Called after each edit of the user, once the text is coloured again.
    void setTextDidChange(std::function<void()> handler) { m_textDidChange = std::move(handler); }
    void setExpressionDelegate(QMExpressionTextViewDelegate *delegate) { m_delegate = delegate; }

    const std::optional<PLError> &error() const { return m_error; }
    void setError(const std::optional<PLError> &error);
    // The marked characters in viewport coordinates, moved into the visible part.
    QRect errorRect() const { return m_errorRect; }
    // The marked characters [first, first + count); count 0 when nothing is marked.
    std::pair<int, int> markedRange() const { return {m_markStart, m_markLength}; }
    // The display format at a character (colours and marks merged).
    QTextCharFormat formatAt(int position) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The colour runs and the mark as non-overlapping, sorted draw formats; made when painted.
    const std::vector<QTextLayout::FormatRange> &displayRanges();
    void paintColouredText(QPainter &painter, const QRect &exposed);
    static void paintLine(QPainter &painter, const QTextLayout &layout, const QTextLine &line, QPointF offset,
                          int blockPosition, std::span<const QTextLayout::FormatRange> ranges);
    void paintErrorUnderline(QPainter &painter);
    void computeErrorRect();

    std::optional<PLError> m_error;
    QMExpressionTextViewDelegate *m_delegate = nullptr;
    std::function<void()> m_textDidChange;
    std::vector<ColourRun> m_runs;
    int m_markStart = 0;
    int m_markLength = 0;
    QRect m_errorRect;
    QPointF m_pressPosition;
    bool m_pressed = false;
    bool m_settingString = false;
    std::vector<QTextLayout::FormatRange> m_displayRanges;
    bool m_displayRangesValid = false;
};
