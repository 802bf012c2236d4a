/*
 * Edits an expression as plain text and paints its syntax colours and error mark without storing
 * formats in the document. A text change rescans the text into m_runs, and setError sets the
 * marked range; displayRanges merges the two into sorted pieces and caches them until one of them
 * changes. paintEvent draws the text from these pieces line by line and then the underline. Runs,
 * mark and pieces count characters from the document's start, while QTextLayout counts from the
 * block's, so painting subtracts the block's position. A click on the mark goes to the delegate.
 */
#include "ui/browsers/items/QMExpressionTextView.h"

#include <algorithm>
#include <array>

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QPaintEvent>

#include "expressions/PLScanner.h"

namespace {

// Matches exactly, case included: yes and YES are constants, Yes is not.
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
    // The style hint does not guarantee a fixed pitch where Menlo is missing, so QFontInfo is
    // asked about the font really in use. The system's font comes with its own size, so 11 pixels
    // are set again.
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
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change over the mark.
    viewport()->setMouseTracking(true);
    // The colours follow every change of the text, but the owner's callback is held back while
    // setString loads one.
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

// For max(2, PI) the runs are 0 to 3 as a function, 4 to 5 as a number and 7 to 9 as a constant.
// Text that cannot be scanned gives no runs and is drawn in the plain colour. The runs follow the
// order of the tokens, which formatAt and displayRanges rely on.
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
            // Constants are tested first, so PI followed by a parenthesis stays a constant. A name
            // that is neither a constant nor followed by a parenthesis gets no run.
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
        // In a text of 5 characters, a token at 2 with length 10 is cut to 2 to 5, a run of 3; one
        // that starts at the end gives none.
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
    // With equal runs the cached pieces still hold, and repainting the edited text is left to the
    // base class.
    if (runs == m_runs)
        return;
    m_runs = std::move(runs);
    m_displayRangesValid = false;
    // A change can recolour lines the edit did not touch (an opened comment or string).
    viewport()->update();
}

void QMExpressionTextView::setString(const QString &text)
{
    // The flag keeps textChanged from reaching the owner, who would otherwise compile a text that
    // has just come from the model. The error mark is not touched here, so a caller that replaces
    // the text also has to clear the error.
    m_settingString = true;
    setPlainText(text);
    m_settingString = false;
}

namespace {

// Made once: copies share them.
const QTextCharFormat &errorMarkFormat()
{
    static const QTextCharFormat mark = [] {
        QTextCharFormat format;
        format.setBackground(QMExpressionTextView::errorBackgroundColor());
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        format.setUnderlineColor(QMExpressionTextView::errorUnderlineColor());
        return format;
    }();
    return mark;
}

// The role is the index into the array, so NumberRole to CommentRole have to be the values 0 to 4.
const QTextCharFormat &roleFormat(QMExpressionTextView::Role role)
{
    static const std::array<QTextCharFormat, 5> formats = [] {
        std::array<QTextCharFormat, 5> made;
        for (int r = QMExpressionTextView::NumberRole; r <= QMExpressionTextView::CommentRole; ++r)
            made[std::size_t(r)].setForeground(QMExpressionTextView::colorForRole(QMExpressionTextView::Role(r)));
        return made;
    }();
    return formats[std::size_t(role)];
}

} // namespace

// Splits runs at the edges of the mark. With a run from 0 to 3 and a mark from 2 to 5, the pieces
// are 0 to 2 in the run's colour, 2 to 3 in colour and mark, and 3 to 5 with the mark only. The
// reference stays valid until the pieces are rebuilt.
const std::vector<QTextLayout::FormatRange> &QMExpressionTextView::displayRanges()
{
    if (m_displayRangesValid)
        return m_displayRanges;
    m_displayRangesValid = true;
    m_displayRanges.clear();
    // The layout's drawing skips a range without background whose text touches the text of an
    // earlier range (a number right before a comment): a clear background keeps every colour.
    static const std::array<QTextCharFormat, 5> colours = [] {
        std::array<QTextCharFormat, 5> made;
        for (int role = NumberRole; role <= CommentRole; ++role) {
            made[std::size_t(role)] = roleFormat(Role(role));
            made[std::size_t(role)].setBackground(Qt::transparent);
        }
        return made;
    }();
    const auto add = [this](int from, int to, const QTextCharFormat &format) {
        if (to > from)
            m_displayRanges.push_back({from, to - from, format});
    };
    // Without a mark both are 0, so each run takes the first branch below and keeps its colour
    // whole.
    const int markStart = m_markStart, markEnd = m_markLength > 0 ? m_markStart + m_markLength : m_markStart;
    // Marked text outside the runs keeps the text's own colour: a selection without a foreground
    // would not draw its text, and its underline with it.
    QTextCharFormat markOnly = errorMarkFormat();
    markOnly.setForeground(palette().text());
    int unmarked = markStart; // the start of the marked text no run has covered yet
    for (const ColourRun &run : m_runs) {
        const int end = run.start + run.length;
        const QTextCharFormat &colour = colours[std::size_t(run.role)];
        if (end <= markStart || run.start >= markEnd) {
            add(run.start, end, colour);
            continue;
        }
        add(run.start, markStart, colour);
        add(unmarked, run.start, markOnly);
        QTextCharFormat both = roleFormat(run.role);
        // The mark's format has no foreground, so the role's colour survives the merge and gains
        // the tint and the underline.
        both.merge(errorMarkFormat());
        add(std::max(run.start, markStart), std::min(end, markEnd), both);
        unmarked = std::max(unmarked, std::min(end, markEnd));
        add(markEnd, end, colour);
    }
    add(unmarked, markEnd, markOnly);
    // The rest of the mark is added after the loop, behind runs that may lie past it, while
    // painting searches the pieces by position.
    std::sort(m_displayRanges.begin(), m_displayRanges.end(),
              [](const QTextLayout::FormatRange &a, const QTextLayout::FormatRange &b) { return a.start < b.start; });
    return m_displayRanges;
}

// Finds the first run that ends after the position, then checks that it has begun. With runs 0 to
// 3 and 4 to 5, position 3 finds the second, which starts too late, so no colour applies.
QTextCharFormat QMExpressionTextView::formatAt(int position) const
{
    QTextCharFormat merged;
    const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), position,
                                      [](int at, const ColourRun &r) { return at < r.start + r.length; });
    if (run != m_runs.end() && run->start <= position)
        merged.merge(roleFormat(run->role));
    if (position >= m_markStart && position < m_markStart + m_markLength)
        merged.merge(errorMarkFormat());
    return merged;
}

// In a text of 5 characters, an error at 1 with length 3 marks 1 to 3, and one at 9 with length 1
// is pulled back to character 4. An empty text or an error of length 0 leaves no mark and no
// rectangle, though the error itself is kept.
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
    m_displayRangesValid = false;
    // Works from the mark just set, so it has to follow it.
    computeErrorRect();
    viewport()->update();
}

// The result is in viewport coordinates and serves both for hit tests and for placing the balloon.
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
        // The corners of a QRect are both inside it, hence the 1 taken off: from left 10 to right
        // 17 the width is 7.
        rect = QRect(QPoint(first.left(), first.top()), QPoint(right - 1, first.bottom()));
    } else {
        const int margin = int(document()->documentMargin());
        // A mark over several lines takes the full width between the margins, from the top of its
        // first line to the bottom of its last.
        rect = QRect(QPoint(margin, first.top()), QPoint(std::max(right, viewport()->width() - margin) - 1, lastChar.bottom()));
    }
    // Into the visible part, without resizing.
    const QRect visible = viewport()->rect();
    // In a viewport 100 wide, a rectangle at 90 with width 20 moves to 80. The right and bottom
    // edges are handled last, so a rectangle larger than the viewport sticks out at the left or
    // the top.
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
    // Kept so that the release can tell a click from a drag.
    m_pressPosition = event->position();
    m_pressed = event->button() == Qt::LeftButton;
    QPlainTextEdit::mousePressEvent(event);
}

void QMExpressionTextView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class finishes its own handling of the click before the delegate reacts to it.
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
    // A mark always yields at least one piece, so the base class paints only when there are
    // neither colours nor a mark.
    if (displayRanges().empty()) {
        QPlainTextEdit::paintEvent(event);
    } else {
        QPainter painter(viewport());
        paintColouredText(painter, event->rect());
    }
    if (m_markLength > 0) {
        // The first painter has ended with its block; two painters cannot be active on the
        // viewport at once.
        QPainter painter(viewport());
        paintErrorUnderline(painter);
    }
}

// The base class's painting, with the colours and the mark handed to the layout's drawing line
// by line: a format change never lays the text out again, and only exposed lines are drawn. What
// this view never uses (a placeholder on coloured text, block backgrounds, extra selections,
// overwrite mode, the document background) is left out.
void QMExpressionTextView::paintColouredText(QPainter &painter, const QRect &rect)
{
    const std::vector<QTextLayout::FormatRange> &ranges = displayRanges();
    QPointF offset = contentOffset();
    QRect exposed = rect;
    const QRect viewportRect = viewport()->rect();
    const qreal documentWidth = document()->documentLayout()->documentSize().width();
    painter.setBrushOrigin(offset);
    // The cursor's width is added so that a cursor at the end of the widest line is not clipped
    // away.
    const int maxX = int(offset.x() + std::max<qreal>(viewportRect.width(), documentWidth) - document()->documentMargin()
                         + cursorWidth());
    exposed.setRight(std::min(exposed.right(), maxX));
    painter.setClipRect(exposed);
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    painter.setPen(context.palette.text().color());
    // A read-only view still shows the cursor if its text can be selected with the keyboard.
    const bool showsCursor = !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF blockRect = blockBoundingRect(block).translated(offset);
        QTextLayout *layout = block.layout();
        if (block.isVisible() && layout && blockRect.bottom() >= exposed.top() && blockRect.top() <= exposed.bottom()) {
            const int from = block.position(), length = block.length();
            QList<QTextLayout::FormatRange> selections;
            for (const QAbstractTextDocumentLayout::Selection &selection : context.selections) {
                // Relative to the block, so a selection from an earlier block starts below 0: for
                // a block at 10, a selection from 8 to 13 becomes -2 to 3.
                const int start = selection.cursor.selectionStart() - from, end = selection.cursor.selectionEnd() - from;
                if (start < length && end > 0 && end > start)
                    selections.append({start, end - start, selection.format});
            }
            const qreal layoutTop = offset.y() + layout->position().y();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const qreal top = layoutTop + line.y();
                // A line reaches down to the top of the next and the last one to the block's
                // bottom, so the bands leave no gap.
                const qreal bottom = i + 1 < layout->lineCount() ? layoutTop + layout->lineAt(i + 1).y() : blockRect.bottom();
                if (bottom < exposed.top())
                    continue;
                if (top > exposed.bottom())
                    break;
                const int lineStart = from + line.textStart(), lineEnd = lineStart + line.textLength();
                // The pieces are sorted and do not overlap, so a binary search finds the first
                // that ends after the line's start. For a line from 10 to 20 and pieces 4 to 12,
                // 14 to 16 and 20 to 22, the first two are taken.
                auto first = std::upper_bound(ranges.begin(), ranges.end(), lineStart,
                                              [](int at, const QTextLayout::FormatRange &r) { return at < r.start + r.length; });
                auto last = first;
                while (last != ranges.end() && last->start < lineEnd)
                    ++last;
                const bool selected = std::any_of(selections.begin(), selections.end(), [&](const QTextLayout::FormatRange &r) {
                    return r.start < lineEnd - from && r.start + r.length > lineStart - from;
                });
                if (!selected) {
                    paintLine(painter, *layout, line, offset, from, {first, last});
                    continue;
                }
                // Under a selection the layout draws it, the colours handed to it as formats.
                QList<QTextLayout::FormatRange> formats;
                for (auto range = first; range != last; ++range) {
                    const int a = std::max(range->start, lineStart), b = std::min(range->start + range->length, lineEnd);
                    formats.append({a - from, b - a, range->format});
                }
                // The selections come after the colours, so the layout draws them on top where
                // they meet.
                formats += selections;
                // The layout also draws the line above the band: clipping keeps each line drawn once.
                const QRectF band(exposed.left(), top, exposed.width(), bottom - top);
                painter.save();
                painter.setClipRect(band, Qt::IntersectClip);
                layout->draw(&painter, offset, formats, band);
                painter.restore();
            }
            const int cursorPosition = context.cursorPosition;
            const bool cursorHere = showsCursor && cursorPosition >= from && cursorPosition < from + length;
            // A cursor position below -1 stands for a place inside the input method's uncommitted
            // text: -2 is its start, and -5 lies 3 characters further, since -(-5 + 2) = 3.
            if (cursorHere)
                layout->drawCursor(&painter, offset, cursorPosition - from, cursorWidth());
            else if (!isReadOnly() && cursorPosition < -1 && !layout->preeditAreaText().isEmpty())
                layout->drawCursor(&painter, offset, layout->preeditAreaPosition() - (cursorPosition + 2), cursorWidth());
        }
        // Also done for blocks that were not drawn, because the next block's place depends on
        // their height.
        offset.ry() += blockRect.height();
        if (offset.y() > viewportRect.height())
            break;
    }
}

// One line without a selection: the mark's tint, then each stretch of text in its colour. The
// glyphs are the layout's, drawn once each where the layout would draw them.
void QMExpressionTextView::paintLine(QPainter &painter, const QTextLayout &layout, const QTextLine &line, QPointF offset,
                                     int blockPosition, std::span<const QTextLayout::FormatRange> ranges)
{
    const QPointF origin = offset + layout.position();
    const int lineStart = blockPosition + line.textStart(), lineEnd = lineStart + line.textLength();
    const auto x = [&](int position) { return origin.x() + line.cursorToX(position - blockPosition); };
    for (const QTextLayout::FormatRange &range : ranges) {
        // The transparent background that displayRanges gives to plain colour pieces counts as
        // none here.
        const QBrush background = range.format.background();
        if (background.style() == Qt::NoBrush || background.color().alpha() == 0)
            continue;
        // Not under the spaces a wrapped line ends with, as the layout's own backgrounds.
        const int a = std::max(range.start, lineStart), b = std::min(range.start + range.length, lineEnd);
        const qreal right = std::min(x(b), origin.x() + line.naturalTextRect().right());
        if (right > x(a))
            painter.fillRect(QRectF(x(a), origin.y() + line.y(), right - x(a), line.height()).toAlignedRect(), background);
    }
    // This pen is the plain text colour; it is put back at the end because the lines that follow
    // use the same painter.
    const QPen text = painter.pen();
    const auto stretch = [&](int a, int b, const QPen &pen) {
        if (b <= a)
            return;
        painter.setPen(pen);
        for (const QGlyphRun &run : line.glyphRuns(a - blockPosition, b - a))
            painter.drawGlyphRun(origin, run);
    };
    // Walks the line once, filling the gaps between pieces with the plain colour: for a line from
    // 0 to 10 with pieces 2 to 4 and 4 to 5, it draws 0 to 2, 2 to 4, 4 to 5 and 5 to 10.
    // Overlapping pieces would draw glyphs twice.
    int at = lineStart;
    for (const QTextLayout::FormatRange &range : ranges) {
        const int a = std::max(range.start, lineStart), b = std::min(range.start + range.length, lineEnd);
        stretch(at, a, text);
        stretch(a, b, range.format.hasProperty(QTextFormat::ForegroundBrush) ? QPen(range.format.foreground(), 0) : text);
        at = b;
    }
    stretch(at, lineEnd, text);
    painter.setPen(text);
}

void QMExpressionTextView::paintErrorUnderline(QPainter &painter)
{
    // The mark's underline, drawn here for every line: where the layout draws the format's own
    // (under a selection) this one covers it.
    const QString text = toPlainText();
    QTextCursor cursor(document());
    // Goes character by character, so a mark over several lines gets its underline on each.
    // Position i + 1 exists even after the last character, as a text of n characters has the
    // cursor positions 0 to n.
    for (int i = m_markStart; i < m_markStart + m_markLength; ++i) {
        cursor.setPosition(i);
        const QRect at = cursorRect(cursor);
        cursor.setPosition(i + 1);
        const QRect next = cursorRect(cursor);
        const int right = next.top() == at.top() && next.left() > at.left()
                              ? next.left()
                              : at.left() + fontMetrics().horizontalAdvance(text.at(i));
        // Held inside the character's own rectangle: with top 4, ascent 10 and underline position
        // 1 this gives 16, which becomes 15 if the bottom is 15.
        const int y = at.top() + fontMetrics().ascent() + fontMetrics().underlinePos() + 1;
        painter.fillRect(QRect(at.left(), std::min(y, at.bottom()), right - at.left(), 1), errorUnderlineColor());
    }
}
