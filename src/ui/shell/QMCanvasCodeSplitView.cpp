/*
 * Splits the middle area between canvas and code, tracks whether the code part is collapsed and
 * stores the divider in the settings. Drags, toggles, window resizes and restores all end in
 * didResizeSubviews, which compares the real sizes with m_isCodePartCollapsed and reports a change
 * to the document and to observers. Only a drag or a toggle writes the setting; setting an
 * autosave name reads it back. Until setParts has added both parts, the size methods do nothing.
 */
#include "ui/shell/QMCanvasCodeSplitView.h"

#include <QResizeEvent>
#include <QSettings>
#include <QTimer>

#include "document/QMDocument.h"
#include "document/QMDocumentWindowSetUp.h"
#include "platform/NotificationCenter.h"
#include "ui/shell/QMShellSettings.h"

QMCanvasCodeSplitView::QMCanvasCodeSplitView(QWidget *parent) : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("codeSplitView"));
    // Thin enough to read as none, thick enough to grab.
    setHandleWidth(1);
    // With opaque resizing splitterMoved arrives while the drag is still going on, so collapse
    // state and saved divider follow the mouse. setSizes does not emit that signal, which is why
    // the methods below call didResizeSubviews themselves.
    setOpaqueResize(true);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        didResizeSubviews();
        saveDivider();
    });
}

QMCanvasCodeSplitView::~QMCanvasCodeSplitView() = default;

void QMCanvasCodeSplitView::setParts(QWidget *canvasPart, QWidget *codePart)
{
    // The order fixes the indexes used below and in sizes(): 0 is the canvas part, 1 the code
    // part.
    addWidget(canvasPart);
    addWidget(codePart);
    canvasPart->setMinimumHeight(kMinimumPartHeight);
    // 77 plus the divider keeps the divider 78 from the bottom.
    codePart->setMinimumHeight(kMinimumPartHeight);
    setCollapsible(0, false);
    setCollapsible(1, true);
    setStretchFactor(0, 1);
    setStretchFactor(1, 0);
}

int QMCanvasCodeSplitView::dividerPosition() const
{
    const QList<int> parts = sizes();
    return parts.isEmpty() ? 0 : parts.first();
}

void QMCanvasCodeSplitView::setDividerPosition(int position)
{
    if (count() < 2)
        return;
    const int total = height() - handleWidth();
    position = std::clamp(position, 0, std::max(0, total));
    setSizes({position, total - position});
    didResizeSubviews();
}

void QMCanvasCodeSplitView::toggleCodePart()
{
    if (count() < 2)
        return;
    const int total = height() - handleWidth();
    if (m_isCodePartCollapsed)
        setSizes({total - kMinimumPartHeight, kMinimumPartHeight});
    else
        setSizes({total, 0});
    didResizeSubviews();
    saveDivider();
}

void QMCanvasCodeSplitView::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    didResizeSubviews();
}

void QMCanvasCodeSplitView::didResizeSubviews()
{
    if (count() < 2)
        return;
    const bool collapsed = sizes().value(1) == 0;
    if (collapsed == m_isCodePartCollapsed)
        return;
    // The flag changes before anyone is told, so observers read the new state and a nested call
    // returns early.
    m_isCodePartCollapsed = collapsed;
    if (m_document) {
        if (collapsed)
            QMDocumentWindowSetUp::didCollapseCodePart(*m_document);
        else
            QMDocumentWindowSetUp::didExpandCodePart(*m_document);
    }
    qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(kCollapseStatusDidChangeNotification), this);
}

QString QMCanvasCodeSplitView::settingsKeyForAutosaveName(const QString &name)
{
    return QMShellSettings::escapedKey(QStringLiteral("SplitViewDividers"), name);
}

void QMCanvasCodeSplitView::setAutosaveName(const QString &name)
{
    m_autosaveName = name;
    restoreDivider();
}

void QMCanvasCodeSplitView::adoptDocumentFileName()
{
    // The view is the timer's context, so the call is dropped if the view goes first. Document and
    // name are read when it fires, and only an empty or default name is replaced.
    QTimer::singleShot(0, this, [this] {
        if (!m_document || m_document->filePath().isEmpty())
            return;
        if (!m_autosaveName.isEmpty() && m_autosaveName != QLatin1String(kDefaultAutosaveName))
            return;
        setAutosaveName(m_document->filePath() + QStringLiteral("/codeSplitView"));
    });
}

void QMCanvasCodeSplitView::saveDivider() const
{
    if (m_autosaveName.isEmpty() || count() < 2)
        return;
    const QList<int> parts = sizes();
    QSettings settings;
    settings.setValue(settingsKeyForAutosaveName(m_autosaveName), QStringLiteral("%1 %2").arg(parts[0]).arg(parts[1]));
}

bool QMCanvasCodeSplitView::restoreDivider()
{
    if (count() < 2)
        return false;
    const QString stored = QSettings().value(settingsKeyForAutosaveName(m_autosaveName)).toString();
    const QStringList parts = stored.split(QLatin1Char(' '));
    bool canvasOK = false, codeOK = false;
    const int canvas = parts.value(0).toInt(&canvasOK);
    const int code = parts.value(1).toInt(&codeOK);
    if (parts.size() != 2 || !canvasOK || !codeOK || canvas < 0 || code < 0)
        return false;
    // The code part keeps its height; the canvas part takes what the window has now.
    const int total = height() - handleWidth();
    // A stored 0 stays collapsed. Otherwise both parts keep 77 if there is room: a stored 600 in a
    // total of 500 becomes 423, leaving 77 for the canvas. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp requires.
    const int codeHeight = code == 0 ? 0 : std::clamp(code, kMinimumPartHeight, std::max(kMinimumPartHeight, total - kMinimumPartHeight));
    setSizes({std::max(0, total - codeHeight), codeHeight});
    didResizeSubviews();
    return true;
}
