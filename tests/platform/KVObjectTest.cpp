/*
 * Exercises keyed reads and writes, key paths, dependent keys and change notices on KVObject
 * through two small classes and a recording observer. Keyed calls find a property in the table
 * that kvClass() returns and end in the getters and setters that direct calls use. Shape's setters
 * for width, height and name bracket the store with will-change and did-change calls, so direct
 * writes are heard too; those for kind and child announce nothing themselves. Notices land in a
 * Recorder, whose hook lets a test remove observers or drop the object in the middle of a
 * delivery.
 */
#include <gtest/gtest.h>

#include "platform/KVObject.h"
#include "platform/Logger.h"

using namespace qm;

namespace {

class Shape : public KVObject {
public:
    QM_KV_OBJECT

    static std::shared_ptr<Shape> make() { return std::make_shared<Shape>(); }

    double width() const { return m_width; }
    void setWidth(double w) { change("width", [&] { m_width = w; }); }
    double height() const { return m_height; }
    void setHeight(double h) { change("height", [&] { m_height = h; }); }
    double area() const { return m_width * m_height; }
    const QString &name() const { return m_name; }
    void setName(const QString &n) { change("name", [&] { m_name = n; }); }
    int kind() const { return m_kind; }
    // Stores without announcing, so in the ChangeScope test the scope is the one source of
    // notices.
    void setKind(int k) { m_kind = k; }
    std::shared_ptr<Shape> child() const { return m_child; }
    void setChild(std::shared_ptr<Shape> c) { m_child = std::move(c); }

    // Virtual keys in the manner of bound attributes: "<key>__VAR" reads and writes <key>.
    Value valueForUndefinedKey(const QString &key) const override
    {
        // The suffix has five characters, so "width__VAR" becomes "width" and goes back through
        // the normal lookup.
        if (key.endsWith("__VAR"))
            return valueForKey(key.chopped(5));
        // Other unknown keys must still reach the base class, which logs them;
        // BadWritesAreLoggedAndIgnored counts on that.
        return KVObject::valueForUndefinedKey(key);
    }
    void setValueForUndefinedKey(const Value &value, const QString &key) override
    {
        if (key.endsWith("__VAR"))
            setValueForKey(value, key.chopped(5));
        else
            KVObject::setValueForUndefinedKey(value, key);
    }
    QStringList keyPathsForValuesAffectingValueForKey(const QString &key) const override
    {
        // Extends the base list instead of replacing it, so dependencies declared in the class
        // table survive. For "width__VAR" it adds "width"; without that, an observer of the
        // virtual key would hear nothing when setWidth announces "width".
        QStringList keys = KVObject::keyPathsForValuesAffectingValueForKey(key);
        if (key.endsWith("__VAR"))
            keys.push_back(key.chopped(5));
        return keys;
    }

private:
    // The store has to run between the two calls: the old value can be read only before it and the
    // new one only after it.
    template <class F>
    void change(const char *key, F store)
    {
        willChangeValueForKey(key);
        store();
        didChangeValueForKey(key);
    }

    // Both sides start at 1, so area starts at 1 and Square's diagonal at 2; the expected old
    // values below depend on this.
    double m_width = 1, m_height = 1;
    QString m_name;
    int m_kind = 0;
    std::shared_ptr<Shape> m_child;
};

const KVClass &Shape::staticKVClass()
{
    // Built on the first call, and asking for the superclass table in the arguments makes sure
    // that one exists first. The list given with "area" is what turns a change of width or height
    // into a notice for area.
    static const KVClass cls("Shape", &KVObject::staticKVClass(),
                             {
                                 kvProperty("width", &Shape::width, &Shape::setWidth),
                                 kvProperty("height", &Shape::height, &Shape::setHeight),
                                 kvReadOnly("area", &Shape::area, {"width", "height"}),
                                 kvProperty("name", &Shape::name, &Shape::setName),
                                 kvProperty("kind", &Shape::kind, &Shape::setKind),
                                 kvProperty("child", &Shape::child, &Shape::setChild),
                             });
    return cls;
}
const KVClass &Shape::kvClass() const { return staticKVClass(); }

// Adds a key derived from a derived key: diagonal is twice area, which itself depends on width and
// height.
class Square : public Shape {
public:
    QM_KV_OBJECT
    double diagonal() const { return area() * 2; }
    // Hides Shape::name() without overriding it, as that one is not virtual. A call through a
    // Shape still gives m_name; a keyed read gives "square" because Square's table holds this
    // getter.
    QString name() const { return "square"; }
};

const KVClass &Square::staticKVClass()
{
    static const KVClass cls("Square", &Shape::staticKVClass(),
                             {
                                 kvReadOnly("diagonal", &Square::diagonal, {"area"}),
                                 kvReadOnly("name", &Square::name), // replaces the inherited key
                             });
    return cls;
}
// Has to return Square's own table. With Shape's, "diagonal" would be undefined and "name" would
// read the stored string.
const KVClass &Square::kvClass() const { return staticKVClass(); }

// A copy of one delivered change, since the KVChange is handed over by reference for the length of
// the call.
struct Notice {
    QString key;
    Value oldValue, newValue;
    bool prior;
    void *context;
};

class Recorder : public KVObserver {
public:
    std::vector<Notice> notices;
    std::function<void()> onNotice;
    void observeValueForKeyPath(const QString &keyPath, KVObject *, const KVChange &change, void *context) override
    {
        // Recorded before the hook runs, so a notice counts even if the hook removes observers or
        // releases the observed object.
        notices.push_back({keyPath, change.oldValue, change.newValue, change.isPrior, context});
        if (onNotice)
            onNotice();
    }
    std::vector<QString> keys() const
    {
        // Keeps delivery order and repeats, which the order tests compare directly.
        std::vector<QString> k;
        for (const auto &n : notices)
            k.push_back(n.key);
        return k;
    }
};

} // namespace

TEST(KVObject, ReadsAndWritesDeclaredKeys)
{
    auto s = Shape::make();
    s->setValueForKey(3, "width"); // an integer into a double key
    s->setValueForKey("4.5", "height");
    s->setValueForKey(QString("box"), "name");
    s->setValueForKey(2.9, "kind"); // truncates as the platform's numbers do
    EXPECT_EQ(s->valueForKey("width"), Value(3.0));
    // 3 times the 4.5 parsed from the string gives 13.5.
    EXPECT_EQ(s->valueForKey("area").toDouble(), 13.5);
    EXPECT_EQ(s->valueForKey("name").toString(), "box");
    EXPECT_EQ(s->valueForKey("kind").type(), Value::Type::Int);
    EXPECT_EQ(s->kind(), 2);
    EXPECT_EQ(Shape::staticKVClass().key("area")->type, Value::Type::Double);
    EXPECT_TRUE(Shape::staticKVClass().key("area")->isReadOnly());
}

TEST(KVObject, BadWritesAreLoggedAndIgnored)
{
    auto s = Shape::make();
    s->setWidth(2);
    // The log is shared through static calls, so messages from earlier tests would spoil the count
    // below.
    Logger::clear();
    s->setValueForKey(Value(), "width");             // nil into a scalar
    s->setValueForKey(Point(1, 2), "name");          // wrong type
    s->setValueForKey(5, "area");                    // read-only
    s->setValueForKey(5, "missing");                 // undefined
    // Reading an undefined key logs as well: four refused writes and this read make the five
    // messages expected.
    EXPECT_TRUE(s->valueForKey("missing").isNull());
    EXPECT_EQ(s->width(), 2);
    EXPECT_EQ(s->name(), "");
    const QStringList log = Logger::messages();
    ASSERT_EQ(log.size(), 5);
    for (const QString &line : log)
        EXPECT_TRUE(line.startsWith("ASSERT FAILED: ")) << line.toStdString();
    EXPECT_TRUE(log[0].contains("could not set nil as the value for the key width"));
    EXPECT_TRUE(log[2].contains("not key value coding-compliant for the key area"));
}

TEST(KVObject, ObjectKeysAndKeyPaths)
{
    auto parent = Shape::make();
    auto child = std::make_shared<Square>();
    parent->setValueForKey(child, "child");
    EXPECT_EQ(parent->child(), child);
    parent->setValueForKeyPath(7, "child.width");
    EXPECT_EQ(child->width(), 7);
    EXPECT_EQ(parent->valueForKeyPath("child.width").toDouble(), 7);
    // The child is held as a Shape, yet the path uses the table of its real class, Square.
    EXPECT_EQ(parent->valueForKeyPath("child.name").toString(), "square");
    EXPECT_TRUE(child->valueForKeyPath("child.width").isNull()); // no child: nil answers nil
    // Nil clears an object key, whereas the same value is refused for a scalar such as width.
    parent->setValueForKey(Value(), "child");
    EXPECT_EQ(parent->child(), nullptr);
}

TEST(KVObject, SubclassesInheritAndReplaceKeys)
{
    const KVClass &square = Square::staticKVClass();
    EXPECT_TRUE(square.isSubclassOf(Shape::staticKVClass()));
    EXPECT_FALSE(Shape::staticKVClass().isSubclassOf(square));
    std::vector<QString> names = square.keys().keys();
    // Inherited keys come first in Shape's order. The replaced "name" keeps its old place, and the
    // new "diagonal" goes to the end.
    EXPECT_EQ(names, (std::vector<QString>{"width", "height", "area", "name", "kind", "child", "diagonal"}));
    // The replacement has no setter and does not pick up the inherited one.
    EXPECT_TRUE(square.key("name")->isReadOnly());
    Square s;
    EXPECT_EQ(s.valueForKey("name").toString(), "square");
}

TEST(KVObject, ObserversHearOldAndNewValues)
{
    auto s = Shape::make();
    Recorder r;
    int context = 0;
    s->addObserver(&r, "width", KVObservingOptionOld | KVObservingOptionNew | KVObservingOptionPrior, &context);
    s->setWidth(4);
    // One write gives two notices: the prior one before the store, then the one after it.
    ASSERT_EQ(r.notices.size(), 2u);
    EXPECT_TRUE(r.notices[0].prior);
    EXPECT_EQ(r.notices[0].oldValue, Value(1.0));
    EXPECT_FALSE(r.notices[1].prior);
    EXPECT_EQ(r.notices[1].oldValue, Value(1.0));
    EXPECT_EQ(r.notices[1].newValue, Value(4.0));
    EXPECT_EQ(r.notices[1].context, &context);
    s->setHeight(2); // not observed
    EXPECT_EQ(r.notices.size(), 2u);
    s->removeObserver(&r, "width", &context);
    s->setWidth(5);
    EXPECT_EQ(r.notices.size(), 2u);
    EXPECT_FALSE(s->hasObservers());
}

TEST(KVObject, DependentKeysNotifyTransitively)
{
    auto s = std::make_shared<Square>();
    Recorder r;
    s->addObserver(&r, "diagonal", KVObservingOptionNew | KVObservingOptionOld);
    s->addObserver(&r, "area", KVObservingOptionNew);
    s->setWidth(3);
    // Diagonal comes first because it was registered first, although it is computed from area.
    // Width going from 1 to 3 takes area from 1 to 3 and diagonal from 2 to 6.
    EXPECT_EQ(r.keys(), (std::vector<QString>{"diagonal", "area"}));
    EXPECT_EQ(r.notices[0].oldValue, Value(2.0));
    EXPECT_EQ(r.notices[0].newValue, Value(6.0));
    EXPECT_EQ(r.notices[1].newValue, Value(3.0));
    // Announces "name", on which neither observed key depends.
    s->setName("x");
    EXPECT_EQ(r.notices.size(), 2u);
}

TEST(KVObject, UndefinedKeyHookServesVirtualKeys)
{
    auto s = Shape::make();
    Recorder r;
    s->addObserver(&r, "width__VAR", KVObservingOptionNew | KVObservingOptionInitial);
    ASSERT_EQ(r.notices.size(), 1u); // the initial notice
    EXPECT_EQ(r.notices[0].newValue, Value(1.0));
    // The write passes through the undefined-key hook to setWidth, which announces "width"; the
    // dependency then yields exactly one notice under the virtual key.
    s->setValueForKey(8, "width__VAR");
    EXPECT_EQ(s->width(), 8);
    ASSERT_EQ(r.notices.size(), 2u);
    EXPECT_EQ(r.notices[1].key, "width__VAR");
    EXPECT_EQ(r.notices[1].newValue, Value(8.0));
    EXPECT_EQ(s->valueForKey("height__VAR"), Value(1.0));
}

TEST(KVObject, RemovalDuringDeliveryStopsLaterObservers)
{
    auto s = Shape::make();
    Recorder first, second;
    s->addObserver(&first, "width");
    s->addObserver(&second, "width");
    bool removed = false;
    first.onNotice = [&] {
        // Done once, because removing a registration that is already gone would be logged as an
        // error.
        if (!removed)
            s->removeObserver(&second, "width");
        removed = true;
    };
    s->setWidth(2);
    EXPECT_EQ(first.notices.size(), 1u);
    // The second observer was registered when delivery began, but its removal takes effect before
    // its turn.
    EXPECT_TRUE(second.notices.empty());
    s->setWidth(3);
    EXPECT_EQ(first.notices.size(), 2u);
}

TEST(KVObject, EitherSideMayGoAwayFirst)
{
    auto s = Shape::make();
    {
        Recorder r;
        s->addObserver(&r, "width");
        s->addObserver(&r, "height");
    }
    s->setWidth(2); // the destroyed observer is not called
    EXPECT_FALSE(s->hasObservers());

    auto kept = Shape::make();
    {
        // One key of two given up on each: what is left still goes with either side.
        Recorder r;
        {
            auto t = Shape::make();
            t->addObserver(&r, "width");
            t->addObserver(&r, "height");
            t->removeObserver(&r, "width");
        }
        kept->addObserver(&r, "width");
        kept->addObserver(&r, "height");
        kept->removeObserver(&r, "height");
        // r's destructor must not touch the destroyed object (checked by the sanitizer).
    }
    // The width registration was still in place when r died, so r's destructor must have withdrawn
    // it.
    EXPECT_FALSE(kept->hasObservers());
    kept->setWidth(3);
}

TEST(KVObject, ObserverMayDropTheLastReference)
{
    auto s = Shape::make();
    Recorder r;
    s->addObserver(&r, "width", KVObservingOptionNew);
    std::weak_ptr<Shape> weak = s;
    r.onNotice = [&] { s.reset(); };
    // The temporary from lock() owns the object until the end of this statement. The hook's reset
    // therefore cannot destroy it inside setWidth, and it dies right after.
    weak.lock()->setWidth(2);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(r.notices.size(), 1u);
}

TEST(KVObject, ChangeScopeBracketsKeysInNestedOrder)
{
    auto s = Shape::make();
    Recorder r;
    s->addObserver(&r, "width", KVObservingOptionPrior);
    s->addObserver(&r, "height", KVObservingOptionPrior | KVObservingOptionOld | KVObservingOptionNew);
    {
        // Announces width then height on entry, and closes them in reverse on leaving the block.
        KVObject::ChangeScope scope(s.get(), {"width", "height"});
        s->setKind(3); // a store that announces nothing itself
    }
    ASSERT_EQ(r.notices.size(), 4u);
    EXPECT_EQ(r.keys(), (std::vector<QString>{"width", "height", "height", "width"}));
    EXPECT_TRUE(r.notices[0].prior && r.notices[1].prior);
    EXPECT_FALSE(r.notices[2].prior || r.notices[3].prior);
    // Old and new are both 1.0: a bracketed key is reported even if its value did not change.
    EXPECT_EQ(r.notices[2].oldValue, Value(1.0));
    EXPECT_EQ(r.notices[2].newValue, Value(1.0));
}

TEST(KVObject, RemovalTakesTheLatestMatchingRegistrationAndLeavesTheRest)
{
    auto s = std::make_shared<Square>();
    Recorder r, other;
    // Only the addresses matter; they serve as contexts that tell registrations apart.
    int first = 0, second = 0;
    s->addObserver(&r, "width", KVObservingOptionNew, &first);
    s->addObserver(&other, "width", KVObservingOptionNew, &first);
    s->addObserver(&r, "area", KVObservingOptionNew, &first);
    s->addObserver(&r, "width", KVObservingOptionOld, &second);
    s->addObserver(&r, "diagonal", KVObservingOptionNew, &second);

    // Without a context the latest of the observer's "width" registrations goes.
    s->removeObserver(&r, "width");
    s->setWidth(3);
    std::vector<std::pair<QString, void *>> heard;
    for (const Notice &notice : r.notices)
        heard.emplace_back(notice.key, notice.context);
    // The width registration with &second is gone, being the later of r's two. The one with &first
    // remains, as does the other observer's registration with the same key and context.
    EXPECT_EQ(heard, (std::vector<std::pair<QString, void *>>{{"width", &first}, {"area", &first}, {"diagonal", &second}}));
    EXPECT_EQ(r.notices[0].newValue, Value(3.0));
    ASSERT_EQ(other.notices.size(), 1u);

    // Removed in the order they came, with their contexts, the rest go one by one.
    s->removeObserver(&r, "width", &first);
    s->removeObserver(&r, "area", &first);
    s->setWidth(4);
    // The first three entries are from the earlier write; the write to 4 adds just the diagonal.
    EXPECT_EQ(r.keys(), (std::vector<QString>{"width", "area", "diagonal", "diagonal"}));
    s->removeObserver(&r, "diagonal", &second);
    s->removeObserver(&other, "width", &first);
    EXPECT_FALSE(s->hasObservers());
}

TEST(KVObject, UnknownRemovalIsLogged)
{
    auto s = Shape::make();
    Recorder r;
    Logger::clear();
    s->removeObserver(&r, "width");
    ASSERT_EQ(Logger::messages().size(), 1);
    EXPECT_TRUE(Logger::messages()[0].startsWith("ASSERT FAILED: Cannot remove an observer"));
}
