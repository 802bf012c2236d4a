/*
 * Gives library tests a document to work with, and helpers for archives and pixels. The document
 * registers itself as the library's observer for as long as it lives, hands out its own counting
 * undo manager and notes selected calls as strings in the order they arrive, so a test can check
 * both undo registrations and reports. Two templates send objects through the keyed archiver and
 * back, one from a real object and one from a record whose class name and keys the test chooses.
 * The remaining functions make one-colour images and split a pixel into its channels.
 */
#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

#include "library/QMLibrary.h"
#include "library/QMLibraryObserver.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/Archivable.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/UndoManager.h"
#include "platform/qt/QtImage.h"

namespace itemtest {

// A bitmap of one colour.
inline QImage solid(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The value is stored as it is, without conversion, so the caller passes it already
    // premultiplied: half-transparent red is 0x80800000, not 0x80ff0000.
    image.fill(color);
    return image;
}

// Counts the inverses registered while registration is on.
class CountingUndoManager : public qm::UndoManager {
public:
    // Nothing here resets the count, so a test sets it to 0 or compares it before and after a
    // step.
    int registrations = 0;
    void registerUndo(const void *target, Action action) override
    {
        // Counting comes before the base call, which is made either way and keeps its own handling
        // of disabled registration.
        if (isUndoRegistrationEnabled())
            ++registrations;
        qm::UndoManager::registerUndo(target, std::move(action));
    }
};

// A document stand-in: owns the undo manager (groups opened by the tests) and records the
// library's reports.
class Document : public QMLibraryObserver {
public:
    Document() : library(QMLibrary::library())
    {
        library->setObserver(this);
    }
    // Others may share the library and keep it beyond this object, so the pointer is taken back
    // before the undo manager and the reports are destroyed.
    ~Document() override { library->setObserver(nullptr); }

    // Declared before the undo manager and therefore destroyed after it, so the library is still
    // held while the remaining undo actions go.
    QMLibrary::Ptr library;
    CountingUndoManager undo;
    // Entries hold the kind of call, followed for items by a blank and the name the item had at
    // that moment.
    QStringList reports;

    // One undo group around f, after the event's automatic group.
    template <class F>
    void group(F f)
    {
        // Without this the new group would open inside the event's automatic group.
        undo.closeEventGroup();
        undo.beginUndoGrouping();
        f();
        undo.endUndoGrouping();
    }

    void libraryWillChangeStructureOfClass(QMLibrary *, const QString &) override {}
    void libraryDidChangeStructureOfClass(QMLibrary *, const QString &) override {}
    void libraryWillChangeUsageStructure(QMLibrary *) override {}
    void libraryDidChangeUsageStructure(QMLibrary *) override {}
    void libraryWillChangeColorsHierarchy(QMLibrary *) override { reports << "willChangeColorsHierarchy"; }
    void libraryDidChangeColorsHierarchy(QMLibrary *) override { reports << "didChangeColorsHierarchy"; }
    void libraryWillChangeNameOfItem(QMLibrary *, QMLibraryItem &) override {}
    void libraryDidChangeNameOfItem(QMLibrary *, QMLibraryItem &) override {}
    void libraryWillChangeValueOfItem(QMLibrary *, QMLibraryItem &item) override
    {
        reports << "willChangeValue " + item.name();
    }
    void libraryDidChangeValueOfItem(QMLibrary *, QMLibraryItem &item) override
    {
        reports << "didChangeValue " + item.name();
    }
    void libraryWillChangeUsageOfItem(QMLibrary *, QMLibraryItem &item) override
    {
        // Usage changes leave one entry, as the matching "did" call is not recorded, whereas a
        // value change leaves two.
        reports << "willChangeUsage " + item.name();
    }
    void libraryDidChangeUsageOfItem(QMLibrary *, QMLibraryItem &) override {}
    void libraryWillChangeKindOfVariable(QMLibrary *, QMVariable &) override {}
    void libraryDidChangeKindOfVariable(QMLibrary *, QMVariable &) override {}
    void libraryDidChangeItemOldIdentifier(QMLibrary *, const QString &, const QString &) override {}
    void libraryWillReplaceItem(QMLibrary *, const QMLibraryItemPtr &, const QMLibraryItemPtr &) override {}
    std::vector<QMLibraryItemPtr> libraryCountedSetOfUsedLibraryItems(QMLibrary *) override { return {}; }
    // The proposal comes back unchanged even if the name is taken, so items keep the names a test
    // gives them.
    QString libraryFirstAvailableNameForProposedName(QMLibrary *, const QString &proposedName, const QString &,
                                                     bool) override
    {
        return proposedName;
    }
    // Points to a member, so it is valid only while this document lives.
    qm::UndoManager *libraryUndoManager(QMLibrary *) override { return &undo; }
    void libraryBeginChanges(QMLibrary *) override {}
    void libraryEndChanges(QMLibrary *) override {}
};

inline void installItems()
{
    QMStandardLibraryItemMaker::install();
}

// The result is a separate object built from the bytes, so comparing it with the original shows
// what the archive really carries.
template <class T>
std::shared_ptr<T> roundTrip(const std::shared_ptr<T> &object)
{
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(object);
    return qm::KeyedUnarchiver::unarchiveObjectWithData(data).template toObjectOfClass<T>();
}

// Writes a record under a class name of our choosing with the keys a test gives, for
// archives as older or damaged documents have them.
class HandWritten : public qm::Archivable {
public:
    using Writer = std::function<void(qm::KeyedArchiver &)>;
    HandWritten(QString className, Writer writer) : m_className(std::move(className)), m_writer(std::move(writer)) {}
    QString archiveClassName() const override { return m_className; }
    // The writer is called without a check, so it must not be empty.
    void encodeWithCoder(qm::KeyedArchiver &coder) override { m_writer(coder); }
    // Stays empty because the archive carries the chosen class name, so reading it back is the
    // work of that class.
    void initWithCoder(qm::KeyedUnarchiver &) override {}

private:
    QString m_className;
    Writer m_writer;
};

// The class name should be one that decodes to T, since the result is converted to that type.
template <class T>
std::shared_ptr<T> readHandWritten(const QString &className, HandWritten::Writer writer)
{
    auto record = std::make_shared<HandWritten>(className, std::move(writer));
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(record);
    return qm::KeyedUnarchiver::unarchiveObjectWithData(data).template toObjectOfClass<T>();
}

// Premultiplied ARGB of a pixel counted from the top-left corner.
inline unsigned alphaOf(unsigned argb) { return argb >> 24; }
// From 0x80402010 the four functions give 128, 64, 32 and 16. Colour channels are already
// multiplied by alpha, so opaque and half-transparent red differ in red as well.
inline unsigned redOf(unsigned argb) { return (argb >> 16) & 0xff; }
inline unsigned greenOf(unsigned argb) { return (argb >> 8) & 0xff; }
inline unsigned blueOf(unsigned argb) { return argb & 0xff; }

} // namespace itemtest
