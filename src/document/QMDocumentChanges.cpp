/*
 * Builds, tests and prints the record of one batch of document changes. A record takes its serial
 * when it is constructed; its other fields are filled from outside, and isEmpty and description
 * only read them. The listing grows in a single string handed by reference to three append
 * helpers, one for sets, one for maps and one for flags, while the describe overloads decide how a
 * set member is printed.
 */
#include "document/QMDocumentChanges.h"

#include <QStringList>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"

QMDocumentChanges::QMDocumentChanges()
    : serial([] {
          // The counter outlives the call, so the first record gets 1 and the second 2.
          // Incrementing before returning is what keeps 0 out.
          static std::uint64_t last = 0;
          return ++last;
      }())
{
}

std::shared_ptr<QMDocumentChanges> QMDocumentChanges::documentChanges()
{
    return std::make_shared<QMDocumentChanges>();
}

bool QMDocumentChanges::isEmpty() const
{
    // The test is written out by hand, so a new kind of change has an effect here only once it is
    // named. QMDocument::driveCanvasView skips the canvas refresh for a record that tests empty. A
    // map counts as soon as it has one entry, even if the graphic set under that key is empty.
    return !desksStructureDidChange && !selectedDeskDidChange && !stylebookModeDidChange
        && !libraryChangedUsageStructure && !libraryChangedColorsHierarchy && !codeGenerationAttributeDidChange
        && !inspectorDidChange && libraryItemsWithChangedName.empty() && libraryItemsWithChangedValue.empty()
        && libraryItemsWithChangedUsage.empty() && variablesWithChangedKind.empty()
        && libraryClassesWithChangedStructure.empty() && canvasesWithChangedInterfaces.empty()
        && canvasesWithChangedContent.empty() && canvasesWithChangedOwnContent.empty()
        && canvasesWithChangedEntireContent.empty()
        && canvasesWithChangedSize.empty() && canvasesWithChangedDisplaySize.empty()
        && canvasesWithChangedStructure.empty() && canvasesWithChangedName.empty()
        && canvasesWithChangedUsage.empty() && canvasesWithChangedVariableUsage.empty()
        && canvasesWithChangedOtherSymbolProviderAttribute.empty() && canvasesWithInvalidatedSymbolCache.empty()
        && graphicsWithChangedNameInCanvases.empty() && graphicsWithChangedAppearanceInCanvases.empty()
        && changedSelectionInCanvases.empty() && desksWithChangedSelectedCanvas.empty()
        && desksWithChangedStructure.empty() && desksWithChangedName.empty();
}

namespace {

// Items, variables and graphics are listed by address: the record does not know their classes
// well enough to name them, and the listing is only read by developers.
template <class T>
QString describe(const std::shared_ptr<T> &object)
{
    // The address is printed in base 16 without padding: an object at 0x7f10 gives "<7f10>", a
    // null pointer "<0>".
    return QStringLiteral("<%1>").arg(quintptr(object.get()), 0, 16);
}
// For canvases and desks these plain overloads win over the template above, so they appear by
// name. A null one gives an empty string and shows in the listing as a bare separator.
QString describe(const std::shared_ptr<QMCanvas> &canvas) { return canvas ? canvas->name() : QString(); }
QString describe(const std::shared_ptr<QMDesk> &desk) { return desk ? desk->name() : QString(); }
QString describe(const QString &className) { return className; }

// An empty set leaves no trace in the text. The separator follows each member, the last included:
// canvases Home and Detail in canvasesWithChangedName give "canvasesWithChangedName: Home, Detail,
// " and a line break.
template <class SetType>
void appendSet(QString &text, const char *field, const SetType &set)
{
    if (set.empty())
        return;
    text += QString::fromLatin1(field) + QStringLiteral(": ");
    for (const auto &member : set)
        text += describe(member) + QStringLiteral(", ");
    text += QLatin1Char('\n');
}

void appendMap(QString &text, const char *field, const QMDocumentChanges::GraphicMap &map)
{
    if (map.empty())
        return;
    text += QString::fromLatin1(field) + QStringLiteral(": ");
    // Only the canvas keys are printed, not the graphics stored under them: entries for keys 3 and
    // 7 give "3, 7, ".
    for (const auto &entry : map)
        text += QString::number(entry.first) + QStringLiteral(", ");
    text += QLatin1Char('\n');
}

void appendFlag(QString &text, const char *field, bool flag)
{
    if (flag)
        text += QString::fromLatin1(field) + QLatin1Char('\n');
}

} // namespace

QString QMDocumentChanges::description() const
{
    // The heading is written unconditionally, so a record with nothing to list still yields this
    // one line.
    QString text = QStringLiteral("QMDocumentChanges: \n");
// Turning the field name into its own label keeps the two from drifting apart when a field is
// renamed.
#define QM_SET(field) appendSet(text, #field, field)
    QM_SET(libraryItemsWithChangedName);
    QM_SET(libraryItemsWithChangedValue);
    QM_SET(libraryItemsWithChangedUsage);
    QM_SET(variablesWithChangedKind);
    QM_SET(libraryClassesWithChangedStructure);
    QM_SET(canvasesWithChangedInterfaces);
    QM_SET(canvasesWithChangedContent);
    QM_SET(canvasesWithChangedOwnContent);
    QM_SET(canvasesWithChangedEntireContent);
    QM_SET(canvasesWithChangedSize);
    QM_SET(canvasesWithChangedDisplaySize);
    QM_SET(canvasesWithChangedStructure);
    QM_SET(canvasesWithChangedName);
    QM_SET(canvasesWithChangedUsage);
    QM_SET(canvasesWithChangedVariableUsage);
    QM_SET(canvasesWithChangedOtherSymbolProviderAttribute);
    QM_SET(canvasesWithInvalidatedSymbolCache);
    QM_SET(desksWithChangedSelectedCanvas);
    QM_SET(desksWithChangedStructure);
    QM_SET(desksWithChangedName);
#undef QM_SET
    appendMap(text, "graphicsWithChangedNameInCanvases", graphicsWithChangedNameInCanvases);
    appendMap(text, "graphicsWithChangedAppearanceInCanvases", graphicsWithChangedAppearanceInCanvases);
    appendMap(text, "changedSelectionInCanvases", changedSelectionInCanvases);
// Flags have no members to list, so a set flag is just its name on a line and a cleared one is
// left out.
#define QM_FLAG(field) appendFlag(text, #field, field)
    QM_FLAG(desksStructureDidChange);
    QM_FLAG(selectedDeskDidChange);
    QM_FLAG(stylebookModeDidChange);
    QM_FLAG(libraryChangedUsageStructure);
    QM_FLAG(libraryChangedColorsHierarchy);
    QM_FLAG(codeGenerationAttributeDidChange);
    QM_FLAG(inspectorDidChange);
#undef QM_FLAG
    return text;
}
