#pragma once

#include <functional>

#include "document/QMDocument.h"
#include "library/QMLibrary.h"

// The change records of the document that owns the library; no observation for a library
// outside a document. Pickers follow renames and structure changes of the items they show.
inline qm::NotificationCenter::ScopedObserver observeChangesOfLibraryDocument(
    const QMLibrary *library, std::function<void(const QMDocumentChanges &)> handler)
{
    if (const auto *document = library ? dynamic_cast<const QMDocument *>(library->observer()) : nullptr)
        return QMDocument::observeChanges(document, std::move(handler));
    return {};
}
