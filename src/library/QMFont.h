#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/Archivable.h"
#include "platform/Font.h"

// The font of text in graphics: a named font (family, face, PostScript name) or a system
// font (a role such as "systemFont") of OS X (1) or iOS (2). Fonts are immutable and shared:
// the tables hold one instance per known font, and reading a font from an archive answers
// that instance, so fonts compare by identity. A document font this machine does not know
// becomes a shared entry of its own that keeps its names (and is written back unchanged)
// and draws with a substitute.
class QMFont : public qm::Archivable, public std::enable_shared_from_this<QMFont> {
public:
    using FontPtr = std::shared_ptr<QMFont>;
    using FontList = std::vector<FontPtr>;
    using FontDictionary = std::map<QString, FontList>;

    enum OperatingSystem { OSX = 1, IOS = 2 };

    // Both assert that the operating system is 1 or 2.
    static FontPtr fontWithFamily(const QString &family, const QString &face, const QString &name,
                                  int operatingSystem);
    static FontPtr systemFontWithName(const QString &systemName, int operatingSystem);
    // An empty font for the unarchiver.
    QMFont();
    QMFont(const QMFont &other);
    QMFont &operator=(const QMFont &) = delete;

    bool isSystemFont() const { resolve(); return m_isSystemFont; }
    int operatingSystem() const { resolve(); return m_operatingSystem; }
    QString familyName() const { resolve(); return m_familyName; }
    QString faceName() const { resolve(); return m_faceName; }
    QString fontName() const { resolve(); return m_fontName; }
    QString systemName() const { resolve(); return m_systemName; }
    // The font that lays out and draws the text here; none only for a named OS X font
    // that nothing here can draw.
    const std::optional<qm::Font> &nsFont() const { resolve(); return m_nsFont; }

    // Same kind, system and names; the platform font is not compared.
    bool isEqualTo(const QMFont &other) const;

    static qm::Font nsFontForIOSFontName(const QString &name);
    static QString iosFontNameForNSFont(const qm::Font &font);
    // The PostScript name of the first member with that face in that family; "" for none.
    static QString postScriptFontNameForFamily(const QString &family, const QString &face);

    static const FontList &osxFonts();
    static const FontList &osxSystemFonts();
    static const FontList &iosFonts();
    static const FontList &iosSystemFonts();
    static const FontDictionary &osxFontsDictionary();
    static const FontDictionary &iosFontsDictionary();
    static FontDictionary fontDictionaryForFonts(const FontList &fonts);
    // osxFonts, osxSystemFonts, iosFonts, iosSystemFonts, then fonts read from documents
    // that none of these knows.
    static FontList allFonts();
    static FontPtr fontEquivalentWithFont(const QMFont &font);
    // "Helvetica" of the OS X fonts (drawn by its substitute here); never null.
    static FontPtr defaultFont();
    static FontPtr osxSystemFont();
    static FontPtr iosSystemFont();

    void getFontFamily(QString *family, QString *face) const;
    // "monospace", "sans-serif" or "serif".
    QString genericWebFontFamily() const;
    // CSS font-family list, font-style and font-weight.
    void getWebFontStack(QString *stack, QString *style, QString *weight) const;
    // The font for a CSS family or PostScript name with optional weight and style words.
    static FontPtr fontByName(const QString &name, const QString &weight = QString(),
                              const QString &style = QString());
    // The font of one family (in table order) that fits the weight and style best.
    static FontPtr bestFontInFamily(const FontList &family, const QString &weight, const QString &style);
    static const std::vector<std::pair<QString, QStringList>> &webFontStacks();

    static const QStringList &osxSystemFontNames();
    static const QStringList &iosSystemFontNames();

    // Keyed archiving under "QMFont"; register before decoding.
    static void registerArchiveClasses();
    QString archiveClassName() const override { return QStringLiteral("QMFont"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    std::shared_ptr<qm::Archivable> awakeAfterUsingCoder(qm::KeyedUnarchiver &coder) override;

    QString description() const;

private:
    // The default font goes to every path graphic, with text or without, so it is handed out
    // before the font list is built (that starts fontconfig and lists every installed font)
    // and filled in when the list is.
    void resolve() const
    {
        if (m_deferred)
            osxFonts();
    }
    void makeNamed(const QString &family, const QString &face, const QString &name, int operatingSystem);
    void makeSystem(const QString &systemName, int operatingSystem);
    // The platform font of a font no table knows: the nearest thing that keeps its look.
    void resolveSubstituteFont();

    bool m_isSystemFont = false;
    int m_operatingSystem = OSX;
    QString m_familyName;
    QString m_faceName;
    QString m_fontName;
    QString m_systemName;
    std::optional<qm::Font> m_nsFont;
    bool m_deferred = false; // set once, on the default font only
};
