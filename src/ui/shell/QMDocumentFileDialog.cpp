/*
 * Lets a folder ending in .qmvd be picked like a file in Qt's own file dialog. The accept override
 * sends a selection made up of packages to choose, which closes the dialog directly, and leaves
 * other selections to the base class's checks. When the dialog steps into a package,
 * directoryWasEntered steps back out, then chooses it when opening or just fills in its name when
 * saving.
 */
#include "ui/shell/QMDocumentFileDialog.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

QMDocumentFileDialog::QMDocumentFileDialog(QWidget *parent, Purpose purpose)
    : QFileDialog(parent, purpose == Purpose::Open ? QStringLiteral("Open") : QStringLiteral("Save")),
      m_purpose(purpose)
{
    setOption(QFileDialog::DontUseNativeDialog);
    if (purpose == Purpose::Open) {
        setObjectName(QStringLiteral("openDialog"));
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFiles);
    } else {
        setObjectName(QStringLiteral("saveDialog"));
        setAcceptMode(QFileDialog::AcceptSave);
        setNameFilters({flatFilter(), packageFilter()});
        setDefaultSuffix(QStringLiteral("qmvd"));
    }
    connect(this, &QFileDialog::directoryEntered, this, &QMDocumentFileDialog::directoryWasEntered);
}

const QString &QMDocumentFileDialog::flatFilter()
{
    static const QString filter = QStringLiteral("Quillmark document, one file (*.qmvd)");
    return filter;
}

const QString &QMDocumentFileDialog::packageFilter()
{
    static const QString filter = QStringLiteral("Quillmark package, a folder (*.qmvd)");
    return filter;
}

bool QMDocumentFileDialog::isPackagePath(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.suffix().compare(QLatin1String("qmvd"), Qt::CaseInsensitive) == 0;
}

QStringList QMDocumentFileDialog::chosenPaths() const
{
    return m_chosen;
}

bool QMDocumentFileDialog::choosesPackage() const
{
    if (m_chosen.size() != 1)
        return false;
    // An existing package stays one whatever filter is selected. For a new name the filter's whole
    // text decides, since both filters share the pattern *.qmvd.
    return isPackagePath(m_chosen.front()) || selectedNameFilter() == packageFilter();
}

void QMDocumentFileDialog::accept()
{
    const QStringList files = selectedFiles();
    // The empty check is needed because all_of answers true for an empty list. One plain file
    // among packages sends the whole selection to the base class.
    const bool packages = !files.isEmpty() && std::all_of(files.begin(), files.end(), isPackagePath);
    if (!packages) {
        // The dialog's own checks (a missing file, a file to replace), then the choice.
        m_chosen = files;
        QFileDialog::accept();
        return;
    }
    // QFileDialog::accept would enter a folder instead of accepting it, so the question about
    // replacing is asked here.
    if (m_purpose == Purpose::Save) {
        const QString name = QFileInfo(files.front()).fileName();
        const auto answer = QMessageBox::warning(
            this, QStringLiteral("Replace"),
            QStringLiteral("\u201C%1\u201D already exists. Do you want to replace it?").arg(name),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    choose(files);
}

// A double click on a package enters it as a folder: it is chosen instead.
void QMDocumentFileDialog::directoryWasEntered(const QString &directory)
{
    if (m_isChoosing || !isPackagePath(directory))
        return;
    // With a trailing slash fileName would be empty, so the path is cleaned first.
    const QString package = QDir::cleanPath(directory);
    setDirectory(QFileInfo(package).absolutePath());
    selectFile(QFileInfo(package).fileName());
    if (m_purpose == Purpose::Open)
        choose({package});
}

void QMDocumentFileDialog::choose(const QStringList &paths)
{
    m_isChoosing = true;
    // Set before accepting, because listeners to the accepted signal may read chosenPaths at once.
    m_chosen = paths;
    QDialog::accept();
    m_isChoosing = false;
}
