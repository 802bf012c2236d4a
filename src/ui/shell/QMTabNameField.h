#pragma once

#include <memory>

#include <QLineEdit>

#include "platform/NotificationCenter.h"

class QMDesk;

// The name inside a desk tab and its inline rename editor ("Stylebook" in the tab without a
// desk). Read-only and transparent to clicks until a rename starts.
class QMTabNameField : public QLineEdit {
public:
    QMTabNameField(const std::shared_ptr<QMDesk> &desk, QWidget *parent = nullptr);

    std::shared_ptr<QMDesk> desk() const { return m_desk.lock(); }
    bool isEditing() const { return m_editing; }
    // Makes the name editable and selects it.
    void beginEditing();
    // Commits an acceptable name (the untrimmed text; only the identifier of the text trimmed
    // of spaces is checked); a refused one beeps and puts the desk's name back. Ends editing.
    void submitNameAndEndEditing();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setEditing(bool editing);

    std::weak_ptr<QMDesk> m_desk;
    bool m_editing = false;
    qm::NotificationCenter::ScopedObserver m_changes;
};
