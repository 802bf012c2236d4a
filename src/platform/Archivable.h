#pragma once

#include <memory>

#include <QString>

namespace qm {

class KeyedArchiver;
class KeyedUnarchiver;

// A model class that travels through keyed archives. The unarchiver makes the object with
// the factory registered under its class name (ArchiveClassRegistry), records it, and only
// then calls initWithCoder, so back references met while decoding resolve to this object.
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
