#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QLineEdit>
#include <QPointer>

#include "library/QMFont.h"
#include "ui/controls/QMPopUpButton.h"

class QMBinding;
class QMObjectController;

// The named system sizes of the font's platform beside a free size field; "Custom" stands for
// a size no name has.
class QMFontSizePopUpButton : public QMPopUpButton {

public:
    explicit QMFontSizePopUpButton(QWidget *parent = nullptr);
    ~QMFontSizePopUpButton() override;

    void setSizeTextField(QLineEdit *field) { m_sizeField = field; }
    // Binds the size to the target's key path; no, multiple and null values show 0.
    // The binding lives as long as its owner (the button when none is given).
    void bind(QMObjectController *target, const QString &keyPath, QObject *owner = nullptr);

    const QMFont::FontPtr &qmFont() const { return m_font; }
    void setQmFont(QMFont::FontPtr font);
    double qmFontSize() const { return m_fontSize; }
    void setQmFontSize(double size);

    // Name to size, ordered by size.
    static std::vector<std::pair<QString, double>> sizesForFont(const QMFont &font);
    void updateMenu();

    void menuDidChangeSelection(QAction *item) override;

private:
    QPointer<QLineEdit> m_sizeField;
    QMObjectController *m_target = nullptr;
    QString m_keyPath;
    QPointer<QMBinding> m_binding;
    QMFont::FontPtr m_font;
    double m_fontSize = 0;
};
