#pragma once

#include <QWidget>

#include "document/QMGeneratedCode.h"

class QMDocument;
class QMPopover;
class QMTableView;
class QMWarningsButton;
class QTableWidget;

// The warnings popover of the code header bar: a row per warning of the last code generation,
// each with an eye that decides whether warnings with that message count (kept in the
// document by message), and choosing a row goes to the objects it concerns.
class QMWarningsViewController : public QWidget {
public:
    static constexpr const char *kSelectLibraryItemNotification = "QMSelectLibraryItemNotification";

    QMWarningsViewController(QMDocument *document, QMWarningsButton *button, QWidget *parent = nullptr);
    ~QMWarningsViewController() override;

    void setWarnings(const QMCodeWarningList &warnings);
    const QMCodeWarningList &warnings() const { return m_warnings; }
    void refreshWarnings();
    void toggleWarningsPopover();
    QMPopover *popover() const { return m_popover; }
    QTableWidget *tableView() const { return m_table; }
    // The check-box column: 1 while the row's message counts, 0 while it is ignored.
    int objectValueForRow(int row) const;
    void setObjectValueForRow(int row, bool shown);
    // Goes to the objects of the row's warning.
    void selectWarning(int row);

private:
    QMDocument *m_document;
    QMWarningsButton *m_button;
    QMPopover *m_popover;
    QTableWidget *m_table;
    QMCodeWarningList m_warnings;
};
