/*
 * Carries a font between the bound key path and the three pop-ups. Changes from the binding and
 * choices in the menus both end in setSelectedFont, which refreshes the pop-ups and writes to the
 * target only if it holds another font. That comparison ends the round trip a write would
 * otherwise start. Only a choice in a menu goes on to reset the size, so a font arriving through
 * the binding leaves the size alone.
 */
#include "ui/controls/QMFontSelectionController.h"

#include "platform/Logger.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMFontFacePopUpButton.h"
#include "ui/controls/QMFontFamilyPopUpButton.h"
#include "ui/controls/QMFontSizePopUpButton.h"
#include "ui/controls/QMObjectController.h"
#include "foundation/QMValueBox.h"

QMFontSelectionController::QMFontSelectionController(QObject *parent) : QObject(parent)
{
}

QMFontSelectionController::~QMFontSelectionController()
{
    // A binding kept by another owner must not call back into a controller that is gone.
    delete m_binding.data();
}

void QMFontSelectionController::setPopUps(QMFontFamilyPopUpButton *family, QMFontFacePopUpButton *face,
                                          QMFontSizePopUpButton *size)
{
    m_family = family;
    m_face = face;
    m_size = size;
    if (family)
        family->setFontSelectionController(this);
    if (face)
        face->setFontSelectionController(this);
}

void QMFontSelectionController::bind(QMObjectController *target, const QString &keyPath, QObject *owner)
{
    // The former binding goes first, or its target would still drive the pop-ups. The QPointer is
    // null if the binding's owner has already destroyed it, and deleting null does nothing.
    delete m_binding.data();
    // Target and key path are set before the binding exists, since its callback leads to
    // setSelectedFont, which reads both.
    m_target = target;
    m_keyPath = keyPath;
    m_binding = new QMBinding(owner ? owner : this, target, keyPath, [this](const qm::Value &value) {
        setSelectedFont(QMValueBox<QMFont>::unbox(value));
    });
}

QMFont::FontList QMFontSelectionController::facesForFamily(const QString &family, int operatingSystem)
{
    // A platform code other than these two is reported and gives an empty list, as does a family
    // the platform's dictionary lacks.
    if (operatingSystem != QMFont::OSX && operatingSystem != QMFont::IOS) {
        qm::Logger::assertFailed(QStringLiteral("Font OS is neither Mac OS X nor iOS."));
        return {};
    }
    const bool osx = operatingSystem == QMFont::OSX;
    if (family == systemFamilyMarker())
        return osx ? QMFont::osxSystemFonts() : QMFont::iosSystemFonts();
    const QMFont::FontDictionary &families = osx ? QMFont::osxFontsDictionary() : QMFont::iosFontsDictionary();
    auto found = families.find(family);
    return found == families.end() ? QMFont::FontList() : found->second;
}

void QMFontSelectionController::setSelectedFont(const QMFont::FontPtr &font)
{
    m_selectedFont = font;
    // A null font is remembered, but the pop-ups and the target keep what they had.
    if (!font)
        return;
    const QString family = font->isSystemFont() ? systemFamilyMarker() : font->familyName();
    if (m_family) {
        // The platform comes first: setting the family rebuilds the menu and searches it for both.
        m_family->setSelectedOperatingSystem(font->operatingSystem());
        m_family->setSelectedFamily(family);
    }
    if (m_face) {
        // These two setters only store, so the menu is built once, by updateMenu, with faces and
        // selection that belong together.
        m_face->setFonts(facesForFamily(family, font->operatingSystem()));
        m_face->setSelectedFont(font);
        m_face->updateMenu();
    }
    if (m_size)
        m_size->setQmFont(font);
    // A font that came through the binding is not written back.
    if (m_target && QMValueBox<QMFont>::unbox(m_target->valueForBindingPath(m_keyPath)) != font)
        m_target->setValueForBindingPath(QMValueBox<QMFont>::box(font), m_keyPath);
}

void QMFontSelectionController::didChangeFamily(const QString &family, int operatingSystem)
{
    const QMFont::FontList faces = facesForFamily(family, operatingSystem);
    if (m_face)
        m_face->setFonts(faces);
    // With no faces there is nothing to select, and the selected font and the target's value stay
    // as they were.
    if (faces.empty())
        return;
    setSelectedFont(faces.front());
    resetFontSizeToDefaultForFont(faces.front());
}

void QMFontSelectionController::didChangeFont(const QMFont::FontPtr &font)
{
    setSelectedFont(font);
    resetFontSizeToDefaultForFont(font);
}

// Fonts other than system fonts keep the current size. For a key path "font" the size is written
// at "fontSize".
void QMFontSelectionController::resetFontSizeToDefaultForFont(const QMFont::FontPtr &font)
{
    if (!font || !font->isSystemFont() || !m_target)
        return;
    // This is the iOS default, the size the size pop-up lists as "System"; OS X takes the point
    // size of the font itself when it has one.
    double size = 14;
    if (font->operatingSystem() == QMFont::OSX)
        size = font->nsFont() ? font->nsFont()->pointSize() : qm::Font::kDefaultSize;
    m_target->setValueForBindingPath(size, m_keyPath + QStringLiteral("Size"));
}
