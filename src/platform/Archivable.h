#pragma once

#include <memory>

#include <QString>

namespace qm {

class KeyedArchiver;
class KeyedUnarchiver;

// A model class that travels through keyed archives. The unarchiver makes the object with
// the factory registered under its class name (ArchiveClassRegistry), records it, and only
// then calls initWithCoder, so back references met while decoding resolve to this object.
//
// In initWithCoder, read what the object owns with decodeObjectOfClass<T> and
// decodeArrayOfObjectsOfClass<T> (a damaged archive cannot make it own itself), and
// references to owners or to objects owned elsewhere with decodeBackReferenceOfClass<T>;
// write the latter with encodeObject(Archivable *). Every read may throw ArchiveError; let it
// pass, the caller of the unarchiver reports it. A hostile archive may still share one object
// between several owners.
class Archivable {
public:
    virtual ~Archivable();

    // The name written as "$classname"; it must be registered for the archive to read back.
    virtual QString archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver &coder) = 0;
    virtual void initWithCoder(KeyedUnarchiver &coder) = 0;
    // Called once the object's keys are decoded; a non-null answer replaces the object
    // (shared instances). References handed out while it was decoding keep the original.
    virtual std::shared_ptr<Archivable> awakeAfterUsingCoder(KeyedUnarchiver &coder);
};

} // namespace qm
