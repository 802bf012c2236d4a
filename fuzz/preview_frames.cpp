// Feeds a byte stream from a peer of the live-preview link through reassembly and the strict
// decoder, in pieces whose sizes the first byte picks: every outcome must be a frame, a wait
// for more bytes, a refused length or no object.
#include <cstddef>
#include <cstdint>

#include "preview/WyrdFrameAssembler.h"
#include "preview/WyrdObjectDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = std::size_t(data[0]) * 7 + 1;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const std::size_t length = size - 1;
    WyrdFrameAssembler assembler;
    QByteArray payload;
    for (std::size_t start = 0; start < length; start += piece) {
        assembler.append(bytes + start, qsizetype(std::min(piece, length - start)));
        for (;;) {
            const auto result = assembler.takeFrame(&payload);
            if (result == WyrdFrameAssembler::Result::TooLong)
                return 0;
            if (result == WyrdFrameAssembler::Result::NeedMoreBytes)
                break;
            if (auto object = WyrdObjectDecoder::decodeObject(payload))
                (void)object->kind();
        }
    }
    return 0;
}
