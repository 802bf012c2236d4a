#pragma once

#include <QPointer>

#include "library/QMFont.h"
#include "ui/controls/QMPopUpButton.h"

class QMFontSelectionController;

// The faces of the chosen family, titled by system name for system fonts.
class QMFontFacePopUpButton : public QMPopUpButton {

public:
    explicit QMFontFacePopUpButton(QWidget *parent = nullptr);

    void setFontSelectionController(QMFontSelectionController *controller) { m_controller = controller; }
    // Both only store; updateMenu follows.
    void setFonts(QMFont::FontList fonts) { m_fonts = std::move(fonts); }
    const QMFont::FontList &fonts() const { return m_fonts; }
    void setSelectedFont(QMFont::FontPtr font) { m_selectedFont = std::move(font); }
    const QMFont::FontPtr &selectedFont() const { return m_selectedFont; }
    void updateMenu();

    void menuDidChangeSelection(QAction *item) override;

private:
    QMFontSelectionController *m_controller = nullptr;
    QMFont::FontList m_fonts;
    QMFont::FontPtr m_selectedFont;
};
