#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "library/QMFont.h"

class QMBinding;
class QMFontFacePopUpButton;
class QMFontFamilyPopUpButton;
class QMFontSizePopUpButton;
class QMObjectController;

// Keeps a family, a face and a size pop-up in step with a font-valued key path of a target and
// writes the chosen font back; choosing a system font resets the size to its platform default
// (written at the key path followed by "Size").
class QMFontSelectionController : public QObject {

public:
    // The family marker of a platform's system fonts.
    static QString systemFamilyMarker() { return QStringLiteral("!SYSTEM!"); }

    explicit QMFontSelectionController(QObject *parent = nullptr);
    // The pop-ups and the controller refer to each other plainly: one owner keeps them together.
    ~QMFontSelectionController() override;

    void setPopUps(QMFontFamilyPopUpButton *family, QMFontFacePopUpButton *face, QMFontSizePopUpButton *size);
    // Binds the selected font to the target's key path (fonts travel boxed, QMValueBox).
    // The binding lives as long as its owner (the controller when none is given).
    void bind(QMObjectController *target, const QString &keyPath, QObject *owner = nullptr);

    QMFontFamilyPopUpButton *familyPopUp() const { return m_family; }
    QMFontFacePopUpButton *facePopUp() const { return m_face; }
    QMFontSizePopUpButton *sizePopUp() const { return m_size; }

    const QMFont::FontPtr &selectedFont() const { return m_selectedFont; }
    void setSelectedFont(const QMFont::FontPtr &font);

    // The faces of a family of OS X (1) or iOS (2); the marker family gives the system fonts.
    static QMFont::FontList facesForFamily(const QString &family, int operatingSystem);
    void didChangeFamily(const QString &family, int operatingSystem);
    void didChangeFont(const QMFont::FontPtr &font);
    void resetFontSizeToDefaultForFont(const QMFont::FontPtr &font);

private:
    QMFontFamilyPopUpButton *m_family = nullptr;
    QMFontFacePopUpButton *m_face = nullptr;
    QMFontSizePopUpButton *m_size = nullptr;
    QMObjectController *m_target = nullptr;
    QString m_keyPath;
    QPointer<QMBinding> m_binding;
    QMFont::FontPtr m_selectedFont;
};
