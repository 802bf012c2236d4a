/*
 * Lends the library of the document being read to the graphic decoders through a setting of
 * QMPathGraphic, and puts the earlier library back at the end.
 */
#include "document/QMKeyedUnarchiver.h"

#include "graphics/QMPathGraphic.h"
#include "library/QMLibrary.h"

// The earlier library is noted at construction, so nested unarchivers have to be destroyed in the
// reverse order.
QMKeyedUnarchiver::QMKeyedUnarchiver(const QByteArray &data)
    : qm::KeyedUnarchiver(data), m_previousDecoderLibrary(QMPathGraphic::decoderLibrary())
{
    setClass(QStringLiteral("QMRectangle"), QStringLiteral("QMText"));
}

QMKeyedUnarchiver::~QMKeyedUnarchiver()
{
    // Decoders must not reach a library that may go away with this read.
    if (m_library)
        QMPathGraphic::setDecoderLibrary(m_previousDecoderLibrary);
}

void QMKeyedUnarchiver::setLibrary(const std::shared_ptr<QMLibrary> &library)
{
    m_library = library;
    // Null puts the earlier library back at once, which is why the destructor can skip that case.
    QMPathGraphic::setDecoderLibrary(library ? library.get() : m_previousDecoderLibrary);
}

std::shared_ptr<QMLibrary> QMKeyedUnarchiver::libraryOfCoder(const qm::KeyedUnarchiver &coder)
{
    const auto *unarchiver = dynamic_cast<const QMKeyedUnarchiver *>(&coder);
    return unarchiver ? unarchiver->library() : nullptr;
}
