#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

class QMDocument;
namespace qm {
class KVObject;
}

// Checks a typed name against the rules of the identifiers code generation derives from it.
// It never refuses an entry: a rejected name hands back the object's current name and shows
// why in the error label, whose place the text field gives up while it is shown.
class QMNameFormatter {
public:
    static QString reservedMessage();
    static QString emptyMessage();
    static QString invalidMessage();

    void setDocument(QMDocument *document) { m_document = document; }
    // A library item, desk, canvas, graphic or the document itself.
    void setNamedObject(qm::KVObject *object) { m_namedObject = object; }
    void setErrorLabel(QWidget *label) { m_errorLabel = label; }
    void setTextField(QWidget *field) { m_textField = field; }

    QString stringForObjectValue(const QString &name) const { return name; }
    // The name to store; none without a named object.
    std::optional<QString> objectValueForString(const QString &text) const;

private:
    QString currentName() const;

    QMDocument *m_document = nullptr;
    qm::KVObject *m_namedObject = nullptr;
    QPointer<QWidget> m_errorLabel;
    QPointer<QWidget> m_textField;
};
