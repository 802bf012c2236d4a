#include <gtest/gtest.h>

#include <memory>

#include <QObject>

#include "ControlTestSupport.h"
#include "platform/Logger.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMObjectController.h"

namespace {

// A selection may name an object more than once: the controller observes it once, hears each
// change once, and lets go of it once, whether the selection changes, the binding goes or the
// controller goes.
TEST(QMObjectController, AnObjectNamedTwiceInTheSelectionIsObservedAndLetGoOfOnce)
{
    qm::Logger::clear();
    auto first = std::make_shared<qmtest::SelectionStub>();
    auto second = std::make_shared<qmtest::SelectionStub>();
    auto third = std::make_shared<qmtest::SelectionStub>();
    auto controller = std::make_unique<QMObjectController>();
    QObject owner;
    int heard = 0;
    auto *name = new QMBinding(&owner, controller.get(), QStringLiteral("items.selection.name"),
                               [&](const qm::Value &) { ++heard; });
    new QMBinding(&owner, controller.get(), QStringLiteral("items.selection.size"), [](const qm::Value &) {});

    controller->setSelectedObjects({first, second, first});
    heard = 0;
    first->setValueForKey(QStringLiteral("Box"), QStringLiteral("name"));
    EXPECT_EQ(heard, 1);

    // The one that stays is not observed again; the one that left is quiet.
    controller->setSelectedObjects({third, first, third});
    heard = 0;
    first->setValueForKey(QStringLiteral("Tray"), QStringLiteral("name"));
    EXPECT_EQ(heard, 1);
    second->setValueForKey(QStringLiteral("Gone"), QStringLiteral("name"));
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(second->hasObservers());
    third->setValueForKey(QStringLiteral("Box"), QStringLiteral("name"));
    EXPECT_EQ(heard, 2);

    delete name;
    heard = 0;
    third->setValueForKey(QStringLiteral("Lid"), QStringLiteral("name"));
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(third->hasObservers()) << "the size binding still reads it";

    controller.reset();
    for (const auto &object : {first, second, third})
        EXPECT_FALSE(object->hasObservers());
    for (const QString &message : qm::Logger::messages())
        EXPECT_FALSE(message.contains(QLatin1String("Cannot remove an observer"))) << message.toStdString();
}

// Within a batch the keys bindings start and stop reading reach the selected objects only at
// its end; a key let go of and read again within it stays observed, and the objects hear
// changes as without a batch.
TEST(QMObjectController, AKeyBatchObservesAndLetsGoOfItsKeysAtItsEnd)
{
    qm::Logger::clear();
    auto object = std::make_shared<qmtest::SelectionStub>();
    QMObjectController controller;
    controller.setSelectedObjects({object});
    QObject owner;
    int heard = 0;
    std::unique_ptr<QMBinding> name;
    {
        const QMObjectController::KeyBatch batch(&controller);
        name = std::make_unique<QMBinding>(nullptr, &controller, QStringLiteral("items.selection.name"),
                                           [&](const qm::Value &) { ++heard; });
        EXPECT_FALSE(object->hasObservers()) << "held back";
    }
    EXPECT_TRUE(object->hasObservers());
    heard = 0;
    object->setValueForKey(QStringLiteral("Box"), QStringLiteral("name"));
    EXPECT_EQ(heard, 1);
    {
        const QMObjectController::KeyBatch batch(&controller);
        name.reset();
        name = std::make_unique<QMBinding>(nullptr, &controller, QStringLiteral("items.selection.name"),
                                           [&](const qm::Value &) { ++heard; });
        new QMBinding(&owner, &controller, QStringLiteral("items.selection.size"), [](const qm::Value &) {});
    }
    heard = 0;
    object->setValueForKey(QStringLiteral("Tray"), QStringLiteral("name"));
    EXPECT_EQ(heard, 1) << "observed once, as before the batch";
    {
        const QMObjectController::KeyBatch batch(&controller);
        name.reset();
        qDeleteAll(owner.children());
        EXPECT_TRUE(object->hasObservers()) << "held back";
    }
    EXPECT_FALSE(object->hasObservers());
    for (const QString &message : qm::Logger::messages())
        EXPECT_FALSE(message.contains(QLatin1String("Cannot remove an observer"))) << message.toStdString();
}

} // namespace
