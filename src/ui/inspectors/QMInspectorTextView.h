#pragma once

#include <QPlainTextEdit>

// Multi-line text of a section, in the static text colour: Return starts a new line, and an
// edit ends when the view loses the keyboard focus; the section grows with its lines. It offers no word completions (the
// platform's text edit has none to switch off).
class QMInspectorTextView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit QMInspectorTextView(QWidget *parent = nullptr);

    // Shows a text that comes from the model; an edit under way keeps the user's text.
    void showText(const QString &text);
    bool isEditing() const { return m_editing; }
    // The height that shows its lines, at least one and at most maxLines (more scroll), with
    // the 1-point frame of its scroll view around it.
    int preferredHeight(int maxLines) const;

signals:
    // The focus left after the text changed: the whole edit, once.
    void editingFinished();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_editing = false;
};
