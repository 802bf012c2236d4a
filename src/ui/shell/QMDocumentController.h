#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QUrl>

#include "document/QMCommandTable.h"
#include "platform/MenuItem.h"

class QMDocument;
class QMDocumentWindow;

// The application's documents: opening, importing, saving and closing them in windows, the
// commands of the menu bar and the answer to a request to open a file.
class QMDocumentController : public QObject {

public:
    static QMDocumentController &shared();

    // What the application's user interface needs installed once: the event monitor, the
    // import and export sheets and alerts, the beep.
    static void installUserInterfaceServices();

    // A new untitled document in a window, shown.
    QMDocumentWindow *openUntitledDocument();
    // A document file in a window, shown; null with the reason when it cannot be read.
    QMDocumentWindow *openDocumentAtPath(const QString &path, QString *error = nullptr);
    // What reading the document mended that its user should hear of (variables that lost
    // their expressions); empty when nothing was. The window shows it once, as it opens.
    static QString noticeForOpenedDocument(const QMDocument &document);
    // The platform's request to open a file: a document of our own opens (YES even when it
    // fails to read); any other file is imported into a new untitled document without its
    // empty first canvas, answering whether an importer took it.
    bool openFile(const QString &path);
    // A file of our own: a package folder or a keyed archive.
    static bool isOwnDocumentFile(const QString &path);
    // The alert of a file that could not be opened, titled with its name, over no window.
    static void showOpenAlert(const QString &title, const QString &text, const QString &informative);
    // When the document's window was opened for a file whose import failed and holds nothing
    // else: alerts the failure with the file's name and closes the window, answering YES.
    bool closeWindowOfFailedOpen(QMDocument &document, const QString &message, const QString &informative);
    // The name of a new untitled document: "Untitled", or "Untitled 2", … while that is open.
    QString nextUntitledName() const;

    // Saves to the document's file, or asks for one (and then saves as a flat file).
    bool saveDocument(QMDocumentWindow *window, bool askForPath);

    // ---- Unsaved changes ----
    // The three answers to "save changes?".
    enum class SaveChangesAnswer { Save, DontSave, Cancel };
    // Whether the window may close: without unsaved changes at once; otherwise the user is
    // asked, and Save closes only when the document was saved.
    bool windowShouldClose(QMDocumentWindow *window);
    SaveChangesAnswer askToSaveChanges(QMDocumentWindow *window);
    // Asks "Revert to the saved version?"; YES for Revert.
    bool askToRevert(QMDocumentWindow *window);
    // Puts the saved file back in the window once the user agrees; NO when not reverted.
    bool revertDocumentToSaved(QMDocumentWindow *window);
    // Asks for each window with changes, then closes them all and quits; a Cancel closes
    // nothing.
    bool terminate();

    // Repeats the document's last export; opens the export sheet when there was none.
    static void exportAgain(QMDocument *document);
    // Help ▸ About Quillmark: the program's name, version and licence.
    static void showAboutPanel(QWidget *parent);
    // Opens the help page in the desktop's browser; says so when none opens it.
    static void openHelpPage(const QString &key, QWidget *parent);
    // Help pages: a setting under "HelpPages/<key>" or the built-in address.
    static QUrl helpPageURL(const QString &key);

    // The window that has the focus, else the last one opened.
    QMDocumentWindow *currentWindow() const;
    QMDocument *currentDocument() const;
    std::vector<QMDocumentWindow *> windows() const;

    // The menu bar's commands for a window (null: the current one).
    void performMenuItem(const qm::MenuItem::Ptr &item, QMDocumentWindow *window);
    bool validateMenuItem(qm::MenuItem &item, QMDocumentWindow *window, bool *hidden);
    // Whether a command of the table runs anything: on the document, or here.
    static bool runs(const QMCommandTable::Command &command);

private:
    // What a command the document does not run itself acts on.
    struct CommandScope;
    using ShellCommand = void (*)(const CommandScope &scope);
    // The application's, the windows' and the canvas view's commands by action.
    static const std::unordered_map<QString, ShellCommand> &shellCommands();

    QMDocumentController() = default;
    QMDocumentWindow *showWindowForDocument(const std::shared_ptr<QMDocument> &document);
    void importIntoDocument(QMDocumentWindow *window);

    std::vector<QPointer<QMDocumentWindow>> m_windows;
    // Windows opened for a file to import, with the file's name, until its import fails.
    QHash<QMDocumentWindow *, QString> m_windowsOpenedForImport;
    // Windows whose unsaved changes were answered for while quitting.
    QSet<QMDocumentWindow *> m_closingConfirmed;
};
