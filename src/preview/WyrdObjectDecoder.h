#pragma once

#include <optional>

#include <QByteArray>

#include "platform/ArchiveValue.h"

// Reads the payload of one frame from a peer. Only what the link carries is made:
// dictionaries, arrays, strings, numbers, booleans, the null object, size values and symbol
// bytecode; references are checked, cycles refused and nesting and object count capped.
// Anything else, and a payload that holds no object, is no object.
class WyrdObjectDecoder {
public:
    static constexpr int kMaximumDepth = 64;
    static constexpr std::uint64_t kMaximumObjectCount = 100000;

    static std::optional<qm::ArchiveValue> decodeObject(const QByteArray &payload,
                                                        QString *error = nullptr);
};
