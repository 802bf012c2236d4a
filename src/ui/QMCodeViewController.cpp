#include "ui/QMCodeViewController.h"

#include <QAbstractSpinBox>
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
    static const QString companionSuffixes[] = {
        QStringLiteral(".html"), QStringLiteral(".css"), QStringLiteral(".js"), QStringLiteral(".svg"),
        QStringLiteral(".m"),    QStringLiteral(".h"),   QStringLiteral(".cs"),
    };
    const auto main = resources.find(mainResource);
    m_primaryCodeView->setSource(main == resources.end() ? std::nullopt : std::optional(textOfResource(main->second)),
                                 extensionOfName(mainResource), identifiers);
    for (const auto &[name, resource] : resources) {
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
