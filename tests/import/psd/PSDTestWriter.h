#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

// Big-endian bytes for hand-made Photoshop documents, descriptors and blocks.
struct PSDBytes {
    QByteArray b;

    PSDBytes &u8(int v) { b.append(char(v & 0xFF)); return *this; }
    PSDBytes &u16(int v) { return u8(v >> 8).u8(v); }
    PSDBytes &u32(std::uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    PSDBytes &i32(std::int32_t v) { return u32(std::uint32_t(v)); }
    PSDBytes &u64(std::uint64_t v) { return u32(std::uint32_t(v >> 32)).u32(std::uint32_t(v)); }
    // A length of 4 bytes, or of 8 in a large document.
    PSDBytes &length(std::uint64_t v, bool large) { return large ? u64(v) : u32(std::uint32_t(v)); }
    PSDBytes &dbl(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return u32(std::uint32_t(bits >> 32)).u32(std::uint32_t(bits));
    }
    PSDBytes &tag(const char *text) { b.append(text); return *this; }
    PSDBytes &raw(const QByteArray &bytes) { b.append(bytes); return *this; }
    // A Pascal string padded to a multiple of `multiple` bytes in all.
    PSDBytes &pascal(const QByteArray &text, int multiple)
    {
        u8(int(text.size())).raw(text);
        for (qsizetype n = text.size() + 1; n % multiple != 0; ++n)
            u8(0);
        return *this;
    }
    PSDBytes &unicode(const QString &text)
    {
        u32(std::uint32_t(text.size()));
        for (QChar c : text)
            u16(c.unicode());
        return *this;
    }
    // A descriptor identifier: four-character ones with the length 0.
    PSDBytes &id(const char *text)
    {
        const auto length = std::strlen(text);
        return length == 4 ? u32(0).tag(text) : u32(std::uint32_t(length)).tag(text);
    }
    // Rectangle top, left, bottom, right.
    PSDBytes &rect(int top, int left, int bottom, int right) { return i32(top).i32(left).i32(bottom).i32(right); }
    // A block of additional information: signature, key, length, content.
    PSDBytes &block(const char *key, const QByteArray &content, const char *signature = "8BIM")
    {
        return tag(signature).tag(key).u32(std::uint32_t(content.size())).raw(content);
    }
    int size() const { return int(b.size()); }
};

// One layer record with what the tests vary.
struct PSDLayer {
    int top = 0, left = 0, bottom = 2, right = 2;
    std::vector<std::pair<int, QByteArray>> channels; // id and data (compression field included)
    QByteArray blend = "norm";
    int opacity = 255, clipping = 0, flags = 0;
    QByteArray mask;   // mask data after its length
    QByteArray name = "Layer";
    QByteArray blocks; // additional information
};

inline QByteArray psdRecord(const PSDLayer &layer, bool large = false)
{
    PSDBytes r;
    r.rect(layer.top, layer.left, layer.bottom, layer.right).u16(int(layer.channels.size()));
    for (const auto &[id, data] : layer.channels)
        r.u16(id).length(std::uint64_t(data.size()), large);
    r.tag("8BIM").raw(layer.blend).u8(layer.opacity).u8(layer.clipping).u8(layer.flags).u8(0);
    PSDBytes extra;
    extra.u32(std::uint32_t(layer.mask.size())).raw(layer.mask).u32(0);
    extra.pascal(layer.name, 4);
    extra.raw(layer.blocks);
    r.u32(std::uint32_t(extra.size())).raw(extra.b);
    return r.b;
}

struct PSDDocument {
    // count -1: the number of layers; version 2: a large document, with lengths of 8 bytes.
    int version = 1, mode = 3, width = 4, height = 4, count = -1, depth = 8;
    QByteArray colorModeData;
    QByteArray resources;
    std::vector<PSDLayer> layers;
    QByteArray globalBlocks; // document-level additional information
};

// The layer info: count, records and channel data.
inline QByteArray psdLayerInfo(const PSDDocument &doc)
{
    PSDBytes info;
    info.u16(doc.count == -1 ? int(doc.layers.size()) : doc.count);
    for (const auto &layer : doc.layers)
        info.raw(psdRecord(layer, doc.version == 2));
    for (const auto &layer : doc.layers)
        for (const auto &channel : layer.channels)
            info.raw(channel.second);
    return info.b;
}

inline QByteArray psdDocument(const PSDDocument &doc)
{
    const bool large = doc.version == 2;
    PSDBytes d;
    d.tag("8BPS").u16(doc.version).u16(0).u16(0).u16(0).u16(3).u32(std::uint32_t(doc.height))
        .u32(std::uint32_t(doc.width)).u16(doc.depth).u16(doc.mode);
    d.u32(std::uint32_t(doc.colorModeData.size())).raw(doc.colorModeData);
    d.u32(std::uint32_t(doc.resources.size())).raw(doc.resources);
    PSDBytes section;
    if (!doc.layers.empty() || doc.count != -1 || !doc.globalBlocks.isEmpty()) {
        const QByteArray info = psdLayerInfo(doc);
        section.length(std::uint64_t(info.size()), large).raw(info).u32(0).raw(doc.globalBlocks);
    }
    d.length(std::uint64_t(section.size()), large).raw(section.b);
    return d.b;
}

// A "vmsk" block of rectangles of fractions of the document (top, left, bottom, right), each
// with the operation that combines it with those before it (1 add, 2 subtract, 3 intersect,
// 0 exclude).
struct PSDSubpath {
    double top, left, bottom, right;
    int operation = 0;
};
inline QByteArray psdVectorMask(const std::vector<PSDSubpath> &subpaths, bool initialFill = false)
{
    const auto fixed = [](double v) { return std::int32_t(std::lround(v * (1 << 24))); };
    PSDBytes d;
    // The path fill rule record, the initial fill rule record, then closed subpaths of 4 knots.
    d.u32(3).u32(0).u16(6).raw(QByteArray(24, '\0')).u16(8).u16(initialFill ? 1 : 0).raw(QByteArray(22, '\0'));
    for (const PSDSubpath &s : subpaths) {
        d.u16(0).u16(4).u16(s.operation).raw(QByteArray(20, '\0'));
        for (const auto &[v, h] : {std::pair(s.top, s.left), std::pair(s.top, s.right), std::pair(s.bottom, s.right),
                                   std::pair(s.bottom, s.left)}) {
            d.u16(1);
            for (int i = 0; i < 3; ++i)
                d.i32(fixed(v)).i32(fixed(h));
        }
    }
    return PSDBytes().block("vmsk", d.b).b;
}

// A "vmsk" block of one rectangle of these fractions of the document: top, left, bottom, right.
inline QByteArray psdVectorMask(double top, double left, double bottom, double right)
{
    return psdVectorMask({{top, left, bottom, right}});
}
