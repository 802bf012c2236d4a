#pragma once

#include <QFileDialog>
#include <QStringList>

// The Open and Save As dialogs of documents. A package (a folder whose name ends in ".qmvd")
// is one document: chosen by its name or by a double click, never entered. Save As offers the
// two forms by name, and a name that is a package already saves as a package.
class QMDocumentFileDialog : public QFileDialog {
public:
    enum class Purpose { Open, Save };
    QMDocumentFileDialog(QWidget *parent, Purpose purpose);

    static bool isPackagePath(const QString &path);
    // What the user chose once the dialog was accepted.
    QStringList chosenPaths() const;
    // Save As: whether the chosen path is to be a package.
    bool choosesPackage() const;

    static const QString &flatFilter();
    static const QString &packageFilter();

    void accept() override;

private:
    void directoryWasEntered(const QString &directory);
    void choose(const QStringList &paths);

    Purpose m_purpose;
    QStringList m_chosen;
    bool m_isChoosing = false;
};
