#include "ui/QMCodeViewController.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "foundation/StringAdditions.h"
#include "ui/QMCodeSplitView.h"
#include "ui/QMCodeView.h"

namespace {

// The shown text of a resource.
QString textOfResource(const QMCodeResource &resource)
{
    if (const auto *text = std::get_if<QString>(&resource))
        return *text;
    return qm::stringWithDataDescription(std::get<QByteArray>(resource));
}

// What follows the last dot of the file name, if the name does not start with it.
QString extensionOfName(const QString &name)
{
    const QString file = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot <= 0 ? QString() : file.mid(dot + 1);
}

// How long the views stay without a paint before what waits for them to show their code runs.
constexpr int kAfterShowingQuiet = 10;

} // namespace

QMCodeViewController::QMCodeViewController(QWidget *parent)
    : QWidget(parent), m_primaryCodeView(new QMCodeView), m_secondaryCodeView(new QMCodeView),
      m_splitView(new QMCodeSplitView)
{
    m_splitView->addWidget(m_primaryCodeView);
    m_splitView->addWidget(m_secondaryCodeView);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);
    m_afterShowingTimer.setSingleShot(true);
    m_afterShowingTimer.setInterval(kAfterShowingQuiet);
    connect(&m_afterShowingTimer, &QTimer::timeout, this, [this] { runAfterShowing(); });
    for (QMCodeView *view : {m_primaryCodeView, m_secondaryCodeView}) {
        connect(view, &QMCodeView::highlightingFinished, this, [this] { startAfterShowingWhenShown(); });
        view->viewport()->installEventFilter(this);
    }
}

QMCodeViewController::~QMCodeViewController()
{
    for (QMCodeView *view : {m_primaryCodeView, m_secondaryCodeView})
        view->viewport()->removeEventFilter(this);
}

void QMCodeViewController::afterShowingCode(std::function<void()> then)
{
    m_afterShowing.push_back(std::move(then));
    startAfterShowingWhenShown();
}

void QMCodeViewController::startAfterShowingWhenShown()
{
    if (m_afterShowing.empty() || m_primaryCodeView->isHighlighting() || m_secondaryCodeView->isHighlighting())
        return;
    m_afterShowingTimer.start();
}

bool QMCodeViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The text put in place paints more than once (the lines coming into view are coloured as
    // they are painted): the calls wait until the views stopped painting.
    if (event->type() == QEvent::Paint && m_afterShowingTimer.isActive())
        m_afterShowingTimer.start();
    return QWidget::eventFilter(watched, event);
}

void QMCodeViewController::runAfterShowing()
{
    // Newer code came while the wait ran: its colouring's end starts the wait again.
    if (m_primaryCodeView->isHighlighting() || m_secondaryCodeView->isHighlighting())
        return;
    // A call may hand the views new code, and with it a new call.
    const auto calls = std::move(m_afterShowing);
    m_afterShowing.clear();
    for (const auto &then : calls)
        then();
}

bool QMCodeViewController::isFirstResponder() const
{
    const QWidget *focus = m_primaryCodeView->window()->focusWidget();
    return qobject_cast<const QPlainTextEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
        || qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus);
}

void QMCodeViewController::setResources(const QMCodeResources &resources, const QString &mainResource,
                                        const QMCodeIdentifiers &identifiers)
{
    const auto main = resources.find(mainResource);
    showCode(main == resources.end() ? std::nullopt : std::optional<qm::SplicedText>(textOfResource(main->second)),
             mainResource, resources, identifiers);
}

void QMCodeViewController::setCode(const QMGeneratedCode &code)
{
    const QString mainResource = code.mainResource();
    if (std::optional<qm::SplicedText> main = code.mainText())
        showCode(main, mainResource, code.resourcesBesideMain(), code.allIdentifiers());
    else
        setResources(code.resources(), mainResource, code.allIdentifiers());
}

void QMCodeViewController::showCode(const std::optional<qm::SplicedText> &main, const QString &mainResource,
                                    const QMCodeResources &others, const QMCodeIdentifiers &identifiers)
{
    static const QString companionSuffixes[] = {
        QStringLiteral(".html"), QStringLiteral(".css"), QStringLiteral(".js"), QStringLiteral(".svg"),
        QStringLiteral(".m"),    QStringLiteral(".h"),   QStringLiteral(".cs"),
    };
    m_primaryCodeView->setSource(main, extensionOfName(mainResource), identifiers);
    for (const auto &[name, resource] : others) {
        if (name == mainResource)
            continue;
        for (const QString &suffix : companionSuffixes) {
            if (name.endsWith(suffix)) {
                m_splitView->switchToDoubleView();
                m_secondaryCodeView->setSource(textOfResource(resource), extensionOfName(name), identifiers);
                return;
            }
        }
    }
    m_splitView->switchToSingleView();
}
