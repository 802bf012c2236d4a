// Colours arbitrary text as every language of the code pane, whole and as the changed lines
// between its two halves: the runs must cover the text exactly, and the replaced range must
// lie inside the old text and turn it into the new one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "codegen/core/QMHighlighter.h"

namespace {

void checkRuns(const QMHighlightedString &result)
{
    qsizetype at = 0;
    for (const QMColorRun &run : result.runs) {
        if (run.location != at || run.length <= 0)
            std::abort();
        at += run.length;
    }
    if (at != result.string.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char *const extensions[] = {"m", "swift", "cs", "js", "svg", "css", "txt"};
    const QString extension = QString::fromLatin1(extensions[data[0] % 7]);
    // Two bytes a unit, so lone surrogates and every control character occur.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data + 1), qsizetype((size - 1) / 2));
    const QMCodeIdentifiers identifiers{QStringLiteral("a"), QStringLiteral("Foo")};
    checkRuns(QMHighlighter::highlightedStringForString(text, extension, identifiers));

    const QString oldText = text.left(text.size() / 2), newText = text.mid(text.size() / 2);
    const auto change = QMHighlighter::highlightedChangeForOldSource(oldText, newText, extension, identifiers);
    if (!change)
        return 0;
    checkRuns(change->replacement);
    const qm::StringRange r = change->rangeToReplace;
    if (r.location < 0 || r.length < 0 || r.location + r.length > oldText.size())
        std::abort();
    QString shown = oldText;
    if (shown.replace(r.location, r.length, change->replacement.string) != newText)
        std::abort();
    return 0;
}
