#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "document/QMDocumentChanges.h"
#include "document/QMUndoManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

// A fresh in-memory user-defaults store with the application's registered defaults.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
        QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
        // New libraries hold the standard items, whichever test of the program runs first.
        QMStandardLibraryItemMaker::install();
    }
    void TearDown() override { qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>()); }
    static qm::UserDefaults &defaults() { return qm::UserDefaults::standardUserDefaults(); }
    // Explicit undo groups from here on, with empty stacks.
    static void resetUndo(QMDocument &document)
    {
        QMUndoManager &undo = *document.undoManager();
        undo.closeEventGroup();
        undo.removeAllActions();
        undo.setGroupsByEvent(false);
    }
};

// Every change notification of one document, with its record.
class ChangeRecorder {
public:
    explicit ChangeRecorder(const QMDocument *document)
        : m_observer(qm::NotificationCenter::defaultCenter(), QMDocumentDidChangeNotification, document,
                     [this](const qm::Notification &n) {
                         auto found = n.userInfo.find(QStringLiteral("changes"));
                         records.push_back(found == n.userInfo.end() ? nullptr
                                                                     : found->second.toObject<QMDocumentChanges>());
                         if (onChange)
                             onChange(*records.back());
                     })
    {
    }
    std::vector<std::shared_ptr<QMDocumentChanges>> records;
    std::function<void(QMDocumentChanges &)> onChange;
    const QMDocumentChanges &last() const { return *records.back(); }

private:
    qm::NotificationCenter::ScopedObserver m_observer;
};
