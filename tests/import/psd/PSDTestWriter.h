#pragma once

#include <cstdint>
#include <cstring>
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

inline QByteArray psdRecord(const PSDLayer &layer)
{
    PSDBytes r;
    r.rect(layer.top, layer.left, layer.bottom, layer.right).u16(int(layer.channels.size()));
    for (const auto &[id, data] : layer.channels)
        r.u16(id).u32(std::uint32_t(data.size()));
    r.tag("8BIM").raw(layer.blend).u8(layer.opacity).u8(layer.clipping).u8(layer.flags).u8(0);
    PSDBytes extra;
    extra.u32(std::uint32_t(layer.mask.size())).raw(layer.mask).u32(0);
    extra.pascal(layer.name, 4);
    extra.raw(layer.blocks);
    r.u32(std::uint32_t(extra.size())).raw(extra.b);
    return r.b;
}

struct PSDDocument {
    int version = 1, mode = 3, width = 4, height = 4, count = -1; // count -1: the number of layers
    QByteArray resources;
    std::vector<PSDLayer> layers;
    QByteArray globalBlocks; // document-level additional information
};

inline QByteArray psdDocument(const PSDDocument &doc)
{
    PSDBytes d;
    d.tag("8BPS").u16(doc.version).u16(0).u16(0).u16(0).u16(3).u32(std::uint32_t(doc.height))
        .u32(std::uint32_t(doc.width)).u16(8).u16(doc.mode);
    d.u32(0).u32(std::uint32_t(doc.resources.size())).raw(doc.resources);
    PSDBytes info;
    info.u16(doc.count == -1 ? int(doc.layers.size()) : doc.count);
    for (const auto &layer : doc.layers)
        info.raw(psdRecord(layer));
    for (const auto &layer : doc.layers)
        for (const auto &channel : layer.channels)
            info.raw(channel.second);
    PSDBytes section;
    if (!doc.layers.empty() || doc.count != -1 || !doc.globalBlocks.isEmpty()) {
        section.u32(std::uint32_t(info.size())).raw(info.b).u32(0).raw(doc.globalBlocks);
    }
    d.u32(std::uint32_t(section.size())).raw(section.b);
    return d.b;
}
