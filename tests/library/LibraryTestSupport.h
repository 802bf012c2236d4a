#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "library/QMLibrary.h"
#include "library/QMLibraryItem.h"
#include "library/QMLibraryObserver.h"
#include "library/QMVariable.h"
#include "platform/UndoManager.h"
#include "platform/qt/QtImage.h"

// Records every message of the library, in order, as short lines ("willChangeStructure
// QMVariable", "willChangeValue b"), and answers like a document: a real undo manager,
// free names by appending numbers, a counted set of outside uses the test fills.
class RecordingObserver : public QMLibraryObserver {
public:
    explicit RecordingObserver(QMLibrary *library);

    QStringList log;
    qm::UndoManager undoManager;
    std::vector<QMLibraryItemPtr> outsideUses;

    // The lines logged since the last take.
    QStringList take();

    void libraryWillChangeStructureOfClass(QMLibrary *, const QString &className) override;
    void libraryDidChangeStructureOfClass(QMLibrary *, const QString &className) override;
    void libraryWillChangeUsageStructure(QMLibrary *) override;
    void libraryDidChangeUsageStructure(QMLibrary *) override;
    void libraryWillChangeColorsHierarchy(QMLibrary *) override;
    void libraryDidChangeColorsHierarchy(QMLibrary *) override;
    void libraryWillChangeNameOfItem(QMLibrary *, QMLibraryItem &item) override;
    void libraryDidChangeNameOfItem(QMLibrary *, QMLibraryItem &item) override;
    void libraryWillChangeValueOfItem(QMLibrary *, QMLibraryItem &item) override;
    void libraryDidChangeValueOfItem(QMLibrary *, QMLibraryItem &item) override;
    void libraryWillChangeUsageOfItem(QMLibrary *, QMLibraryItem &item) override;
    void libraryDidChangeUsageOfItem(QMLibrary *, QMLibraryItem &item) override;
    void libraryWillChangeKindOfVariable(QMLibrary *, QMVariable &variable) override;
    void libraryDidChangeKindOfVariable(QMLibrary *, QMVariable &variable) override;
    void libraryDidChangeItemOldIdentifier(QMLibrary *, const QString &oldIdentifier,
                                           const QString &newIdentifier) override;
    void libraryWillReplaceItem(QMLibrary *, const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement) override;
    std::vector<QMLibraryItemPtr> libraryCountedSetOfUsedLibraryItems(QMLibrary *) override;
    QString libraryFirstAvailableNameForProposedName(QMLibrary *library, const QString &proposedName,
                                                     const QString &defaultName, bool useSpaceBeforeNumber) override;
    qm::UndoManager *libraryUndoManager(QMLibrary *) override { return &undoManager; }
    void libraryBeginChanges(QMLibrary *) override { log << QStringLiteral("beginChanges"); }
    void libraryEndChanges(QMLibrary *) override { log << QStringLiteral("endChanges"); }
};

// A colour-like item for the tests of the base: filed as "QMColor", it uses the items in
// `uses` (as a derived colour uses its parent).
class TestColor : public QMLibraryItem {
public:
    explicit TestColor(const QString &name = QString()) : QMLibraryItem(name) {}
    static std::shared_ptr<TestColor> make(const QString &name) { return std::make_shared<TestColor>(name); }

    QString archiveClassName() const override { return QStringLiteral("QMTestColor"); }
    QString libraryClassName() const override { return QStringLiteral("QMColor"); }
    int type() const override { return 5; }
    qm::Image thumbnail() override { return {}; }
    QMLibraryItemSet usedLibraryItems() const override;
    void replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement) override;
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    std::vector<QMLibraryItemPtr> uses;
};

// Registers the archive classes of the library and the test colour once.
void registerLibraryTestClasses();

// A library with an observer attached, as a document holds it.
struct LibraryFixture {
    LibraryFixture();
    ~LibraryFixture();
    std::shared_ptr<QMLibrary> library;
    std::unique_ptr<RecordingObserver> observer;

    std::shared_ptr<QMVariable> number(const QString &name, double value);
    // An expression variable with the given text (which must compile).
    std::shared_ptr<QMVariable> expression(const QString &name, const QString &text);
    std::shared_ptr<QMVariable> function(const QString &name, const QString &text);
    std::shared_ptr<TestColor> color(const QString &name);
};

// The text of a variable's expression or function provider; empty for others.
QString expressionText(const QMVariable &variable);
