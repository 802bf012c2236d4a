// Library archives from outside (documents, the library pasteboard): every outcome must be
// a library whose items answer their values, or an ArchiveError.
#include <QByteArray>
#include <QtGlobal>

#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Decodes each input as an archive and asks the result for derived values. The root may be a
// library, whose items each pass through touch, a single item, which goes there directly, or a
// font, which is queried in place. Objects of other classes are left alone, and an ArchiveError at
// any of these steps simply ends the input.
void touch(const QMLibraryItemPtr &item)
{
    // A null pointer must leave here, because the next call goes through the pointer before any
    // cast has tested it.
    if (!item)
        return;
    (void)item->usedLibraryItems();
    if (auto *color = dynamic_cast<QMColor *>(item.get())) {
        (void)color->valueKey();
        (void)color->isDerived();
    } else if (auto *gradient = dynamic_cast<QMGradient *>(item.get())) {
        (void)gradient->allGradientColors();
        (void)gradient->locations();
    } else if (auto *shadow = dynamic_cast<QMShadow *>(item.get())) {
        (void)shadow->nsShadow();
    } else if (auto *image = dynamic_cast<QMImage *>(item.get())) {
        (void)image->scaleOfBestAvailableImageWithScale(2);
        (void)image->extension();
        (void)image->isSolid();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Runs once before the first input, so the maker is installed by the time any archive is
    // decoded.
    QMStandardLibraryItemMaker::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const qm::ArchiveValue root = qm::KeyedUnarchiver::unarchiveObjectWithData(bytes);
        // A root that is an array, a dictionary or another plain value is an accepted outcome with
        // nothing to touch.
        if (root.kind() != qm::ArchiveValue::Kind::Object)
            return 0;
        const auto object = root.toObject();
        if (auto library = std::dynamic_pointer_cast<QMLibrary>(object)) {
            for (const auto &item : library->allItems())
                touch(item);
        } else if (auto item = std::dynamic_pointer_cast<QMLibraryItem>(object)) {
            touch(item);
        } else if (auto font = std::dynamic_pointer_cast<QMFont>(object)) {
            // The three strings are outputs. The guard tests for a null family name, not an empty
            // one, so a name that is present but empty still reaches the query.
            QString stack, style, weight;
            if (!font->familyName().isNull() || font->isSystemFont())
                font->getWebFontStack(&stack, &style, &weight);
        }
    } catch (const qm::ArchiveError &) {
    }
    return 0;
}
