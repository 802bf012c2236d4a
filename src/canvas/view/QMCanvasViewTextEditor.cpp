// The in-place text editor: an upright text view over the edited graphic's text box, laid
// out in canvas units and shown at the zoom; every edit goes back into the graphic.
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "platform/AttributedString.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "ui/controls/QMEditingTextView.h"

namespace {
// Colours are tags here: the screen shows components as they are.
constexpr qm::ColorSpace kWindowColorSpace = qm::ColorSpace::DeviceRGB;
} // namespace

void QMCanvasView::createTextView()
{
    m_textView = new QMEditingTextView(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_textView->setAcceptRichText(false);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // Long words break between characters, as on the canvas.
    m_textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textView->document()->setDocumentMargin(0);
    m_textView->document()->setUseDesignMetrics(true);
    m_textView->hide();
    connect(m_textView, &QTextEdit::textChanged, this, &QMCanvasView::textViewDidChange);
}

void QMCanvasView::setEditedText(const std::shared_ptr<QMPathGraphic> &graphic)
{
    if (graphic == m_editedText)
        return;
    QMCanvas *canvas = singleSelectedCanvas();
    if (canvas)
        canvas->beginChanges();
    if (m_editedText)
        m_editedText->setIsTextBeingEdited(false);
    // The keys come back to the canvas, not to whatever follows the editor in the window.
    if (m_textView->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_textView->setGeometry(QRect());
    m_textView->hide();
    m_editedText = graphic;
    if (m_editedText)
        m_editedText->setIsTextBeingEdited(true);
    if (canvas)
        canvas->endChanges();
    updateTextView();
}

// The view has no scaled text layout: the editor lays out at the zoom instead, with the
// font and the line width scaled by it, so lines still break at the box's width in canvas
// units.
void QMCanvasView::updateTextView()
{
    QMPathGraphic *graphic = m_editedText.get();
    auto *canvas = graphic ? dynamic_cast<QMCanvas *>(graphic->canvas()) : nullptr;
    if (!canvas || !desk() || !(zoom() > 0)) {
        m_textView->hide();
        return;
    }
    const double z = zoom();
    const qm::Rect r = graphic->rectInShapeSpace();
    const qm::Point centre = graphic->canvasFromShapeTransform().apply(r.center());
    const qm::Point boxOrigin(centre.x - r.size.width / 2, centre.y - r.size.height / 2);
    const qm::Point origin = m_geometry->viewPointForModelPoint(boxOrigin, *canvas);
    const qm::Rect frame(std::round(origin.x), std::round(origin.y), r.size.width * z, r.size.height * z);
    QRect box = widgetRectForViewRect(frame).toAlignedRect();
    m_textView->setGeometry(box);

    const double insetX = graphic->textInsetHorizontal();
    const double insetY = graphic->textInsetVertical() + graphic->verticalAlignmentOffset();
    // Lines break at the box's width less the insets on both sides.
    m_textView->setLineWrapColumnOrWidth(std::max(0, int(std::lround(r.size.width * z))));

    // The renderer's font, unhinted and at design metrics as the renderer lays it out, so
    // the lines break where the canvas breaks them at every zoom.
    const qm::AttributedString string = graphic->attributedString();
    const qm::Font &drawn = string.attributesAt(0).font;
    QFont font;
    font.setFamily(drawn.drawingFamily());
    font.setWeight(QFont::Weight(drawn.weight()));
    font.setItalic(drawn.isItalic());
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    // Canvas units are pixels at zoom 1.
    font.setPointSizeF(std::max(0.1, drawn.pointSize() * z * 72.0 / logicalDpiY()));
    const QMColor *color = QMColor::asColor(graphic->fontColor());
    qm::Color c = color ? color->nsColor() : qm::Color::rgb(0, 0, 0);
    if (m_document && !QMDocument::isOSXTarget(m_document->operatingSystem()))
        c = m_document->color(c, kWindowColorSpace);
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Text, QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)));
    m_textView->setPalette(palette);
    m_textView->setInsertionPointColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f));

    m_isUpdatingTextView = true;
    m_textView->document()->setDefaultFont(font);
    if (m_textView->toPlainText() != graphic->text())
        m_textView->setPlainText(graphic->text());
    QTextFrameFormat margins = m_textView->document()->rootFrame()->frameFormat();
    margins.setLeftMargin(insetX * z);
    margins.setRightMargin(insetX * z);
    // Centred text taller than its box reaches above it: the editor starts that much higher.
    const int above = insetY < 0 ? int(std::ceil(-insetY * z)) : 0;
    margins.setTopMargin(std::max(0.0, insetY) * z);
    margins.setBottomMargin(0);
    m_textView->document()->rootFrame()->setFrameFormat(margins);
    Qt::Alignment alignment = Qt::AlignLeft;
    switch (graphic->horizontalAlignment()) {
    case 1:
        alignment = Qt::AlignRight;
        break;
    case 2:
        alignment = Qt::AlignHCenter;
        break;
    case 3:
        alignment = Qt::AlignJustify;
        break;
    default:
        break;
    }
    QTextCursor all(m_textView->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(alignment);
    all.mergeBlockFormat(block);
    m_isUpdatingTextView = false;
    // The editor grows with its text instead of scrolling: every line stays where the canvas
    // draws it, the first one too.
    box.setTop(box.top() - above);
    const int needed = int(std::ceil(m_textView->document()->documentLayout()->documentSize().height()));
    box.setHeight(std::max(box.height(), needed));
    m_textView->setGeometry(box);
    m_textView->verticalScrollBar()->setValue(0);
    m_textView->show();
    m_textView->raise();
}

void QMCanvasView::textViewDidChange()
{
    if (m_isUpdatingTextView || !m_editedText)
        return;
    auto *canvas = dynamic_cast<QMCanvas *>(m_editedText->canvas());
    // Each keystroke is an undo step of its own, also when a busy loop takes several at once.
    qm::UndoManager *undo = m_document ? m_document->undoManager() : nullptr;
    if (undo)
        undo->closeEventGroup();
    if (canvas)
        canvas->beginChanges();
    m_editedText->setText(m_textView->toPlainText());
    growEditedTextToItsLines();
    if (canvas)
        canvas->endChanges();
    if (undo)
        undo->closeEventGroup();
}

// A box too short for its lines grows downwards, its top edge where it was; the step keeps
// the text's name.
void QMCanvasView::growEditedTextToItsLines()
{
    QMPathGraphic &graphic = *m_editedText;
    const qm::TextLayout layout(graphic.attributedString(), std::max(0.0, graphic.textRect().size.width));
    const double needed = std::ceil(layout.usedRect().size.height + 2 * graphic.textInsetVertical());
    const double grow = needed - graphic.height();
    if (!(grow > 0))
        return;
    qm::UndoManager *undo = m_document ? m_document->undoManager() : nullptr;
    const QString name = undo ? undo->undoActionName() : QString();
    const auto *canvas = dynamic_cast<const QMCanvas *>(graphic.canvas());
    const bool flipped = canvas && canvas->isFlipped();
    graphic.setDisplayHeight(needed);
    if (!flipped)
        graphic.setDisplayY(graphic.displayY() - grow);
    if (undo)
        undo->setActionName(name);
}

// A double click starts editing with the insertion point under the pointer, a triple click
// with the whole text selected.
void QMCanvasView::beginTextEditingOfGraphic(QMGraphic *graphic, int clickCount)
{
    auto *canvas = graphic ? dynamic_cast<QMCanvas *>(graphic->canvas()) : nullptr;
    auto shape = graphic ? std::dynamic_pointer_cast<QMPathGraphic>(graphic->shared_from_this()) : nullptr;
    if (!canvas || !shape)
        return;
    canvas->beginChanges();
    canvas->setSelection({shape});
    canvas->endChanges();
    setEditedText(shape);
    updateTextView();
    const QPoint inEditor =
        m_textView->viewport()->mapFrom(this, widgetPointForViewPoint(mousePosition()).toPoint());
    QTextCursor cursor = m_textView->cursorForPosition(inEditor);
    if (clickCount >= 3)
        cursor.select(QTextCursor::Document);
    if (clickCount == 2 || clickCount >= 3)
        m_textView->setTextCursor(cursor);
    setTool(kEditTool);
    m_textView->setFocus(Qt::MouseFocusReason);
}
