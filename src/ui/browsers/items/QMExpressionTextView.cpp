#include "ui/browsers/items/QMExpressionTextView.h"

#include <algorithm>
#include <array>

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include "expressions/PLScanner.h"

namespace {

bool isConstantName(const QString &name)
{
    static const QStringList names{QStringLiteral("true"),          QStringLiteral("false"),
                                   QStringLiteral("yes"),           QStringLiteral("no"),
                                   QStringLiteral("YES"),           QStringLiteral("NO"),
                                   QStringLiteral("PI"),            QStringLiteral("IS_RETINA"),
                                   QStringLiteral("TIME"),          QStringLiteral("MISSING_COLOR"),
                                   QStringLiteral("MISSING_GRADIENT"), QStringLiteral("MISSING_IMAGE"),
                                   QStringLiteral("MISSING_SHADOW")};
    return names.contains(name);
}

QColor rgb255(int r, int g, int b)
{
    return QColor(r, g, b);
}

} // namespace

QMExpressionTextView::QMExpressionTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    QFont font(QStringLiteral("Menlo"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(11);
    }
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    // Tab and Back-tab move the keyboard focus instead of inserting a tab.
    setTabChangesFocus(true);
    viewport()->setMouseTracking(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        highlightSyntax();
        if (!m_settingString && m_textDidChange)
            m_textDidChange();
    });
}

QColor QMExpressionTextView::colorForRole(Role role)
{
    switch (role) {
    case NumberRole: return rgb255(28, 0, 207);
    case StringRole: return rgb255(196, 26, 22);
    case FunctionRole: return rgb255(46, 13, 110);
    case ConstantRole: return rgb255(170, 13, 145);
    case CommentRole: return rgb255(0, 117, 0);
    }
    return Qt::black;
}

QColor QMExpressionTextView::errorColor()
{
    return QColor::fromRgbF(0.992f, 0.698f, 0.188f);
}

QColor QMExpressionTextView::errorBackgroundColor()
{
    QColor colour = errorColor();
    colour.setAlphaF(0.25f);
    return colour;
}

QColor QMExpressionTextView::errorUnderlineColor()
{
    return errorColor();
}

std::vector<QMExpressionTextView::ColourRun> QMExpressionTextView::colourRuns(const QString &text)
{
    std::vector<ColourRun> runs;
    const auto tokens = PLScanner::scanCode(text, nullptr, true, nullptr);
    if (!tokens)
        return runs;
    const int length = int(text.size());
    const std::size_t count = tokens->size();
    for (std::size_t i = 0; i < count; ++i) {
        const PLToken &token = (*tokens)[i];
        // Every token has a successor: past the scanner's own end token, another end.
        const int next = i + 1 < count ? (*tokens)[i + 1].kind() : PLTokenEnd;
        Role role;
        switch (token.kind()) {
        case PLTokenNumber: role = NumberRole; break;
        case PLTokenString: role = StringRole; break;
        case PLTokenComment: role = CommentRole; break;
        case PLTokenIdentifier:
            if (isConstantName(token.value().toString()))
                role = ConstantRole;
            else if (next == PLTokenOpenParenthesis)
                role = FunctionRole;
            else
                continue;
            break;
        default: continue;
        }
        // Unterminated strings and comments reach past the end.
        const PLRange range = token.position();
        const int start = int(std::min<quint64>(range.location, quint64(length)));
        const int end = int(std::min<quint64>(range.location + range.length, quint64(length)));
        if (end > start)
            runs.push_back({start, end - start, role});
    }
    return runs;
}

void QMExpressionTextView::highlightSyntax()
{
    std::vector<ColourRun> runs = colourRuns(toPlainText());
    // The same colours on the same text (a repeated pass) need no new layout.
    if (runs == m_runs && document()->revision() == m_formattedRevision)
        return;
    m_runs = std::move(runs);
    applyFormats();
}

void QMExpressionTextView::setString(const QString &text)
{
    m_settingString = true;
    setPlainText(text);
    m_settingString = false;
}

void QMExpressionTextView::applyFormats()
{
    // Made once: copies share them.
    static const QTextCharFormat mark = [] {
        QTextCharFormat format;
        format.setBackground(errorBackgroundColor());
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        format.setUnderlineColor(errorUnderlineColor());
        return format;
    }();
    static const std::array<QTextCharFormat, 5> colours = [] {
        std::array<QTextCharFormat, 5> formats;
        for (int role = NumberRole; role <= CommentRole; ++role)
            formats[std::size_t(role)].setForeground(colorForRole(Role(role)));
        return formats;
    }();
    QTextDocument *doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int from = block.position(), to = from + block.length() - 1;
        QList<QTextLayout::FormatRange> ranges;
        const auto add = [&](int start, int length, const QTextCharFormat &format) {
            const int a = std::max(start, from), b = std::min(start + length, to);
            if (b > a)
                ranges.append({a - from, b - a, format});
        };
        for (const ColourRun &run : m_runs) {
            if (run.start >= to)
                break;
            add(run.start, run.length, colours[std::size_t(run.role)]);
        }
        if (m_markLength > 0)
            add(m_markStart, m_markLength, mark);
        QTextLayout *layout = block.layout();
        if (layout && layout->formats() != ranges) {
            layout->setFormats(ranges);
            doc->markContentsDirty(from, block.length());
        }
    }
    m_formattedRevision = doc->revision();
}

QTextCharFormat QMExpressionTextView::formatAt(int position) const
{
    QTextCharFormat merged;
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || !block.layout())
        return merged;
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats())
        if (offset >= range.start && offset < range.start + range.length)
            merged.merge(range.format);
    return merged;
}

void QMExpressionTextView::setError(const std::optional<PLError> &error)
{
    m_error = error;
    m_markStart = m_markLength = 0;
    m_errorRect = QRect();
    const int length = int(toPlainText().size());
    if (error && length > 0 && error->position().length > 0) {
        // An error at or past the end marks the last character.
        const quint64 last = quint64(length - 1);
        const quint64 first = std::min(error->position().location, last);
        const quint64 end = std::min(error->position().location + error->position().length - 1, last);
        m_markStart = int(first);
        m_markLength = int(end - first + 1);
    }
    applyFormats();
    computeErrorRect();
    viewport()->update();
}

void QMExpressionTextView::computeErrorRect()
{
    if (m_markLength <= 0)
        return;
    const QString text = toPlainText();
    const int last = m_markStart + m_markLength - 1;
    QTextCursor cursor(document());
    cursor.setPosition(m_markStart);
    const QRect first = cursorRect(cursor);
    cursor.setPosition(last);
    const QRect lastChar = cursorRect(cursor);
    cursor.setPosition(last + 1);
    const QRect after = cursorRect(cursor);
    // Past a line's end the next position starts the next line: measure the character instead.
    const int right = after.top() == lastChar.top() && after.left() > lastChar.left()
                          ? after.left()
                          : lastChar.left() + fontMetrics().horizontalAdvance(text.at(last));
    QRect rect;
    if (first.top() == lastChar.top()) {
        rect = QRect(QPoint(first.left(), first.top()), QPoint(right - 1, first.bottom()));
    } else {
        const int margin = int(document()->documentMargin());
        rect = QRect(QPoint(margin, first.top()), QPoint(std::max(right, viewport()->width() - margin) - 1, lastChar.bottom()));
    }
    // Into the visible part, without resizing.
    const QRect visible = viewport()->rect();
    rect.moveLeft(std::max(visible.left(), rect.left()));
    if (rect.right() > visible.right())
        rect.moveLeft(visible.left() + visible.width() - rect.width());
    rect.moveTop(std::max(visible.top(), rect.top()));
    if (rect.bottom() > visible.bottom())
        rect.moveTop(visible.top() + visible.height() - rect.height());
    m_errorRect = rect;
}

void QMExpressionTextView::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->position();
    m_pressed = event->button() == Qt::LeftButton;
    QPlainTextEdit::mousePressEvent(event);
}

void QMExpressionTextView::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // A click, not a drag, on the marked text.
    const QPointF delta = event->position() - m_pressPosition;
    if (m_error && std::abs(delta.x()) < 0.001 && std::abs(delta.y()) < 0.001
        && m_errorRect.contains(event->position().toPoint()) && m_delegate)
        m_delegate->didClickOnError(this);
}

void QMExpressionTextView::mouseMoveEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    const bool overMark = m_markLength > 0 && m_errorRect.contains(event->position().toPoint());
    viewport()->setCursor(overMark ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void QMExpressionTextView::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (m_markLength <= 0)
        return;
    // The thick underline: a second line under the format's single one.
    QPainter painter(viewport());
    const QString text = toPlainText();
    QTextCursor cursor(document());
    for (int i = m_markStart; i < m_markStart + m_markLength; ++i) {
        cursor.setPosition(i);
        const QRect at = cursorRect(cursor);
        cursor.setPosition(i + 1);
        const QRect next = cursorRect(cursor);
        const int right = next.top() == at.top() && next.left() > at.left()
                              ? next.left()
                              : at.left() + fontMetrics().horizontalAdvance(text.at(i));
        const int y = at.top() + fontMetrics().ascent() + fontMetrics().underlinePos() + 1;
        painter.fillRect(QRect(at.left(), std::min(y, at.bottom()), right - at.left(), 1), errorUnderlineColor());
    }
}
