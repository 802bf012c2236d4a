#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qm {

// One face of a family, as the font manager of the original platform lists it.
struct FontMember {
    QString postScriptName;
    QString faceName;         // "Bold Italic"
    int weight = 400;         // OpenType weight, 100…900
    bool italic = false;      // italic or oblique
    bool condensed = false;
    bool fixedPitch = false;
};

// A family with its faces. Substitute families are the original platform's families
// (Helvetica, Menlo, Times, …) that are not installed here: they keep their own names
// and PostScript names and are drawn with an installed family that fits them.
struct FontFamily {
    QString name;
    std::vector<FontMember> members;
    bool substitute = false;
    QString substituteFamily; // the installed family that draws a substitute; empty otherwise
};

// The fonts there are: installed scalable fonts that the text layer can draw (TrueType and
// CFF through fontconfig), plus the substitute families. Families are sorted by name,
// members by width, weight, slant and face name, so the order is the same on every run.
// Built once per process on first use and never refreshed; safe to read from any thread.
class FontList {
public:
    static const FontList &shared();

    const std::vector<FontFamily> &families() const { return m_families; }
    const FontFamily *family(const QString &name) const;
    // The member with that exact PostScript name, installed first, then the substitutes.
    const FontMember *member(const QString &postScriptName, const FontFamily **family = nullptr) const;
    // A family whose name, or whose name written without spaces, equals the given one
    // ignoring case ("timesnewroman" finds "Times New Roman").
    const FontFamily *familyLoosely(const QString &name) const;

    // The face of the family that draws those traits (OpenType weight): the one fontconfig
    // matches, which is what Pango draws, or where fontconfig answers with another family
    // (a substitute family), the member of that slant and width closest in weight. None for
    // a family without members.
    static const FontMember *matchedMember(const FontFamily &family, int weight, bool italic, bool condensed);
    // The member of that slant and width closest in weight.
    static const FontMember *closestMember(const FontFamily &family, int weight, bool italic, bool condensed);

    // The installed families that draw a family of the original platform, in order of
    // preference, the first installed one first; empty for an unknown family.
    static QStringList substitutesFor(const QString &familyName);
    // The installed family that draws what nothing else fits ("DejaVu Sans").
    static QString lastResortFamily();
    // The installed family fontconfig draws a family it lacks with, through its aliases
    // ("Nimbus Sans L" is drawn with "Nimbus Sans"); empty when it would fall back to what
    // draws any unknown family.
    static QString standInFamily(const QString &familyName);

    // Weight, slant and width read from a face name such as "CondensedBoldOblique" or
    // "UltraLight Italic".
    static void traitsFromFaceName(const QString &face, int *weight, bool *italic, bool *condensed);

private:
    FontList();
    std::vector<FontFamily> m_families;
};

} // namespace qm
