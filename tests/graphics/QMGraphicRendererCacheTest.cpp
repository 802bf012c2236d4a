/*
 * Tests the renderer and mini thumbnail that graphics cache. A renderer is made on request by a
 * factory registered under a class name and is kept until the graphic changes; a change also drops
 * the caches of the enclosing groups. Tests that need renderers hold a RegisteredRenderers object,
 * whose lifetime bounds the registration.
 */
#include <gtest/gtest.h>

#include "InterfaceTestSupport.h"
#include "graphics/QMGraphicRendererRegistry.h"

// The renderers proper live in the canvas module, which this program does not link; a
// stand-in of the class records which graphic it was made for.
class QMGraphicRenderer {
public:
    explicit QMGraphicRenderer(QMGraphic *graphic) : graphic(graphic) {}
    // Plain pointer without ownership; the cache test compares it by identity.
    QMGraphic *graphic;
};

namespace {

// Counts factory calls across tests, so a test that relies on it has to reset it first.
int g_made = 0;

// Registers the test renderer under the names of the rectangular graphic and the group,
// and removes them again.
struct RegisteredRenderers {
    RegisteredRenderers()
    {
        for (const QString &name : names())
            QMGraphicRendererRegistry::registerRendererClass(
                name,
                [](QMGraphic &g) {
                    ++g_made;
                    return std::make_shared<QMGraphicRenderer>(&g);
                },
                [](const QMGraphicRenderer &) { return qm::Image::blank(16, 16); });
    }
    // Registrations outlive this object unless removed, and would then reach the test that expects
    // no renderer.
    ~RegisteredRenderers()
    {
        for (const QString &name : names())
            QMGraphicRendererRegistry::unregisterRendererClass(name);
    }
    static QStringList names() { return {"QMGraphicRenderer", "QMGroupRenderer"}; }
};

// Looks at the caches without calling renderer() or miniThumbnail(), which would fill them.
bool hasCaches(const QMGraphic &g)
{
    return g.cachedRenderer() != nullptr || g.cachedMiniThumbnail() != nullptr;
}

} // namespace

TEST(QMGraphicRendererCache, AfterDidChangeTheGraphicAndEveryEnclosingGroupHaveNoCache)
{
    RegisteredRenderers registered;
    InterfaceFixture f;
    auto outer = f.makeGroup(nullptr);
    auto inner = f.makeGroup(outer.get());
    auto changed = f.makeRect(inner.get(), {0, 0, 10, 10});
    auto sibling = f.makeRect(outer.get(), {20, 0, 10, 10});
    const std::vector<QMGraphic *> all = {f.root.get(), outer.get(), inner.get(), changed.get(), sibling.get()};
    // Fills the caches first; otherwise finding them empty later would prove nothing.
    for (QMGraphic *g : all) {
        ASSERT_TRUE(g->renderer());
        EXPECT_EQ(g->renderer()->graphic, g);
        EXPECT_EQ(g->miniThumbnail().pixelsWide(), 16);
        ASSERT_TRUE(hasCaches(*g));
    }

    changed->setRotation(30);

    for (QMGraphic *g : std::vector<QMGraphic *>{f.root.get(), outer.get(), inner.get(), changed.get()})
        EXPECT_FALSE(hasCaches(*g)) << g->name().toStdString();
    EXPECT_TRUE(hasCaches(*sibling)); // not on the way up
}

TEST(QMGraphicRendererCache, RendererIsMadeOnceUntilInvalidated)
{
    RegisteredRenderers registered;
    InterfaceFixture f;
    auto graphic = f.makeRect(nullptr, {0, 0, 10, 10});
    g_made = 0;
    auto first = graphic->renderer();
    EXPECT_EQ(graphic->renderer(), first);
    // The thumbnail has to work with the cached renderer, hence still one factory call.
    graphic->miniThumbnail();
    EXPECT_EQ(g_made, 1);
    // Hiding counts as a change and so drops the renderer made above.
    graphic->setIsHidden(true);
    EXPECT_NE(graphic->renderer(), first);
    EXPECT_EQ(g_made, 2);
}

TEST(QMGraphicRendererCache, WithoutARegisteredClassThereIsNoRendererNorThumbnail)
{
    InterfaceFixture f;
    auto graphic = f.makeRect(nullptr, {0, 0, 10, 10});
    EXPECT_EQ(graphic->renderer(), nullptr);
    EXPECT_TRUE(graphic->miniThumbnail().isNull());
    // A failed request must leave nothing behind in the caches.
    EXPECT_FALSE(hasCaches(*graphic));
    // Registered later, the class is found on the next request.
    RegisteredRenderers registered;
    EXPECT_NE(graphic->renderer(), nullptr);
}

TEST(QMGraphicRendererCache, EachClassNamesItsRenderer)
{
    InterfaceFixture f;
    // Asking for the name needs no registration. Group and frame answer with names of their own,
    // the rectangle with that of the base class.
    EXPECT_EQ(QMGraphic::graphicWithCanvas(&f.canvas)->rendererClass(), "QMGraphicRenderer");
    EXPECT_EQ(f.makeRect(nullptr, {0, 0, 1, 1})->rendererClass(), "QMGraphicRenderer");
    EXPECT_EQ(f.makeGroup(nullptr)->rendererClass(), "QMGroupRenderer");
    EXPECT_EQ(f.makeFrame(nullptr, {0, 0, 1, 1})->rendererClass(), "QMFrameRenderer");
}
