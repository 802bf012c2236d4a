/*
 * Defines a node that writes itself to a keyed archive and reads itself back, using plain numbers,
 * geometry, bytes, a string set, arrays, dictionaries and object references. The encoding and
 * decoding methods mirror each other key by key, so a key or type changed in one must change in
 * the other. Nodes link to each other as children, named entries, a shared node and a parent,
 * which lets an archive hold a graph with cycles and not just a tree. The registration function
 * makes the class names known to the archive registry and belongs before any decoding of these
 * classes.
 */
#pragma once

// Small model classes for the keyed-archive fuzz target; the archiver tests write the seed
// corpus with them, so both sides agree on the class names and keys.

#include <memory>
#include <vector>

#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace qmfuzz {

class FuzzNode : public qm::Archivable {
public:
    QString name;
    std::int64_t count = 0;
    int small = 0;
    double weight = 0;
    float zoom = 0;
    bool flag = false;
    qm::Point offset;
    qm::Size size;
    qm::Rect frame;
    QByteArray blob;
    QStringList tags;
    std::vector<std::shared_ptr<FuzzNode>> children;
    // A list of pairs and not a map, so the entries keep their order.
    std::vector<std::pair<QString, std::shared_ptr<FuzzNode>>> named;
    std::shared_ptr<FuzzNode> shared;   // owned, possibly by several nodes
    // Weak because a parent owns its children through shared pointers: an owning pointer back
    // would form a cycle that is never freed.
    std::weak_ptr<FuzzNode> parent;     // back reference
    qm::ArchiveValue extra;             // any value

    QString archiveClassName() const override { return QStringLiteral("FuzzNode"); }

    void encodeWithCoder(qm::KeyedArchiver &c) override
    {
        c.encodeObject(name, QStringLiteral("name"));
        c.encodeInteger(count, QStringLiteral("count"));
        c.encodeInt(small, QStringLiteral("small"));
        c.encodeDouble(weight, QStringLiteral("weight"));
        c.encodeFloat(zoom, QStringLiteral("zoom"));
        c.encodeBool(flag, QStringLiteral("flag"));
        c.encodePoint(offset, QStringLiteral("offset"));
        c.encodeSize(size, QStringLiteral("size"));
        c.encodeRect(frame, QStringLiteral("frame"));
        c.encodeObject(blob, QStringLiteral("blob"));
        // Written as a set although the member is a list, and read back with decodeStringArray(),
        // so the reader meets a set where it asks for strings in a list.
        c.encodeObject(qm::ArchiveValue::stringSet(tags), QStringLiteral("tags"));
        c.encodeObject(qm::ArchiveValue::arrayOf(children), QStringLiteral("children"));
        qm::ArchiveValue::Dictionary pairs;
        for (const auto &[k, v] : named)
            pairs.emplace_back(k, v);
        c.encodeObject(qm::ArchiveValue::dictionary(std::move(pairs)), QStringLiteral("named"));
        c.encodeObject(shared, QStringLiteral("shared"));
        // With no parent, or one already gone, lock() gives null and a null pointer is encoded.
        // The temporary shared pointer lives until the call returns, so the raw pointer stays
        // valid throughout it.
        c.encodeObject(parent.lock().get(), QStringLiteral("parent"));
        c.encodeObject(extra, QStringLiteral("extra"));
    }

    void initWithCoder(qm::KeyedUnarchiver &c) override
    {
        name = c.decodeString(QStringLiteral("name"));
        count = c.decodeInteger(QStringLiteral("count"));
        small = c.decodeInt(QStringLiteral("small"));
        weight = c.decodeDouble(QStringLiteral("weight"));
        zoom = c.decodeFloat(QStringLiteral("zoom"));
        flag = c.decodeBool(QStringLiteral("flag"));
        offset = c.decodePoint(QStringLiteral("offset"));
        size = c.decodeSize(QStringLiteral("size"));
        frame = c.decodeRect(QStringLiteral("frame"));
        blob = c.decodeData(QStringLiteral("blob"));
        tags = c.decodeStringArray(QStringLiteral("tags"));
        // Asking for FuzzNode also admits FuzzLeaf objects, which derive from it.
        children = c.decodeArrayOfObjectsOfClass<FuzzNode>(QStringLiteral("children"));
        named = c.decodeDictionaryOfObjectsOfClass<FuzzNode>(QStringLiteral("named"));
        shared = c.decodeObjectOfClass<FuzzNode>(QStringLiteral("shared"));
        // Read through its own call because the parent may still be in the middle of its own
        // initWithCoder(), reading the children that point back to it.
        parent = c.decodeBackReferenceOfClass<FuzzNode>(QStringLiteral("parent"));
        extra = c.decodeObject(QStringLiteral("extra"));
    }
};

// A subclass, so archives carry a longer "$classes" chain.
class FuzzLeaf : public FuzzNode {
public:
    // Only the name differs: a leaf inherits the coding methods and so has the same keys as a
    // node.
    QString archiveClassName() const override { return QStringLiteral("FuzzLeaf"); }
};

inline void registerFuzzClasses()
{
    // FuzzBase has no C++ class here, hence the null in place of one. It lengthens the chain to
    // FuzzLeaf, FuzzNode, FuzzBase, NSObject. Each class is registered after the one it names as
    // its parent.
    qm::ArchiveClassRegistry::registerClass(QStringLiteral("FuzzBase"), QStringLiteral("NSObject"),
                                            nullptr);
    qm::ArchiveClassRegistry::registerClass<FuzzNode>(QStringLiteral("FuzzNode"),
                                                      QStringLiteral("FuzzBase"));
    qm::ArchiveClassRegistry::registerClass<FuzzLeaf>(QStringLiteral("FuzzLeaf"),
                                                      QStringLiteral("FuzzNode"));
    // Lets an archive that says FuzzOldLeaf reach the FuzzLeaf class.
    qm::ArchiveClassRegistry::registerAlias(QStringLiteral("FuzzOldLeaf"),
                                            QStringLiteral("FuzzLeaf"));
}

} // namespace qmfuzz
