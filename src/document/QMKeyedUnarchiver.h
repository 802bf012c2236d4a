#pragma once

#include <memory>

#include <QByteArray>

#include "platform/KeyedUnarchiver.h"

class QMLibrary;

// The unarchiver of document files: the old class name "QMText" decodes as QMRectangle, and
// while it lives it carries the library of the document being read, so that decoders can take
// library items (the defaults of keys older documents lack) from that library.
class QMKeyedUnarchiver : public qm::KeyedUnarchiver {
public:
    // Throws qm::ArchiveError when the data is not a keyed archive.
    explicit QMKeyedUnarchiver(const QByteArray &data);
    ~QMKeyedUnarchiver() override;

    // Null until the reader sets it.
    std::shared_ptr<QMLibrary> library() const { return m_library; }
    // Also the library the graphic decoders read while this unarchiver lives.
    void setLibrary(const std::shared_ptr<QMLibrary> &library);

    // The library a coder carries: null for plain unarchivers and before it is set.
    static std::shared_ptr<QMLibrary> libraryOfCoder(const qm::KeyedUnarchiver &coder);

private:
    std::shared_ptr<QMLibrary> m_library;
    QMLibrary *m_previousDecoderLibrary;
};
