// A whole library of items through a keyed archive, with Python's plistlib as an
// independent reader of what was written.
#include <gtest/gtest.h>

#include "ItemTestSupport.h"
#include "common/ExternalTool.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "platform/qt/QtImage.h"

using namespace itemtest;

namespace {

class LibraryItemsArchiveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installItems(); }
};

// Returns the first item in list order with exactly this name, cast to T. The result is null when
// no item has the name, and also when the first one found is of another type, because the search
// stops there.
template <class T>
std::shared_ptr<T> named(const QMLibraryItemList &items, const QString &name)
{
    for (const auto &item : items)
        if (item->name() == name)
            return std::dynamic_pointer_cast<T>(item);
    return nullptr;
}

} // namespace

TEST_F(LibraryItemsArchiveTest, EveryKindOfItemReadsBackThroughTheLibrary)
{
    Document doc;
    QMLibrary &lib = *doc.library;
    auto brand = std::static_pointer_cast<QMColor>(lib.addColorWithName("Brand", qm::Color::rgb(0.2, 0.4, 0.8)));
    auto light = std::static_pointer_cast<QMColor>(lib.addColorWithName("Light", qm::Color::rgb(0, 0, 0)));
    light->setOperation(QMColor::OperationHighlight);
    light->setOperationAmount(0.5);
    // With the parent in place the light colour is computed from Brand: a highlight of 0.5 halves
    // the parent's red of 0.2 and adds 0.5, giving 0.6. Its own black no longer shows.
    light->setParentColor(brand);
    auto ramp = std::static_pointer_cast<QMGradient>(lib.addGradientWithName("Ramp", brand, light));
    ramp->linearitySteps()[0]->setLocation(0.25);
    auto drop = std::static_pointer_cast<QMShadow>(lib.addShadowWithName("Drop", light, 2, -3, 4, 0.5));
    auto logo = std::static_pointer_cast<QMImage>(lib.addImageWithName("Logo"));
    QImage pixels(4, 2, QImage::Format_ARGB32_Premultiplied);
    // The pixels are opaque, so the premultiplied value equals the plain one and nothing is lost
    // to rounding.
    pixels.fill(0xff112233);
    logo->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), 2));
    // The usage is set on the shadow alone; the check on the light colour further down relies on
    // it spreading to the colour the shadow uses.
    drop->setUsage(4);

    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(doc.library);

    // Without python3 just this outside check is skipped; the reading back below still runs.
    if (qmtest::hasTool("python3")) {
        // References in the archive are UIDs into $objects, so the script follows .data to reach a
        // class or an array. It prints two lines: the sorted class names, and the length of the
        // first gradient's colorSteps.
        const QByteArray script = R"(
import plistlib, sys
p = plistlib.loads(sys.stdin.buffer.read())
objs = p['$objects']
def cls(o):
    return objs[o['$class'].data]['$classname'] if isinstance(o, dict) and '$class' in o else None
names = sorted(set(c for c in (cls(o) for o in objs) if c))
print(' '.join(names))
print(len(objs[[o for o in objs if cls(o) == 'QMGradient'][0]['colorSteps'].data]['NS.objects']))
)";
        const QByteArray out = qmtest::runTool("python3", {"-c", QString::fromUtf8(script)}, data);
        ASSERT_FALSE(out.isNull());
        const QStringList lines = QString::fromUtf8(out).trimmed().split('\n');
        ASSERT_EQ(lines.size(), 2);
        // The line is split into whole words, so QMGradientColor cannot stand in for a missing
        // QMGradient.
        for (const char *name : {"NSColor", "QMColor", "QMGradient", "QMGradientColor", "QMImage", "QMImageResource",
                                 "QMLibrary", "QMShadow"})
            EXPECT_TRUE(lines[0].split(' ').contains(name)) << name;
        EXPECT_EQ(lines[1], "3");  // two colour steps and one midpoint record
    }

    auto read = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMLibrary>();
    ASSERT_TRUE(read);
    auto readBrand = named<QMColor>(read->colors(), "Brand");
    auto readLight = named<QMColor>(read->colors(), "Light");
    auto readRamp = named<QMGradient>(read->gradients(), "Ramp");
    auto readDrop = named<QMShadow>(read->shadows(), "Drop");
    auto readLogo = named<QMImage>(read->images(), "Logo");
    ASSERT_TRUE(readBrand && readLight && readRamp && readDrop && readLogo);
    // References stay shared: the derived colour's parent, the gradient's and shadow's colours.
    EXPECT_EQ(readLight->parentColor(), readBrand);
    // These comparisons are of pointers: an equal copy of the colour would fail.
    EXPECT_EQ(readRamp->colors()[0], readBrand);
    EXPECT_EQ(readDrop->color(), readLight);
    EXPECT_TRUE(readLight->isEquivalentTo(*light));
    EXPECT_TRUE(readRamp->isEquivalentTo(*ramp));
    EXPECT_TRUE(readDrop->isEquivalentTo(*drop));
    EXPECT_TRUE(readLogo->isEquivalentTo(*logo));
    EXPECT_EQ(readDrop->usage(), 4);
    EXPECT_EQ(readLight->usage(), 4);
    EXPECT_EQ(*readRamp->nsGradient(), *ramp->nsGradient());
    EXPECT_EQ(readDrop->nsShadow(), drop->nsShadow());

    // The read library is live: a change of the root reaches the items that use it.
    readBrand->setBasicNSColor(qm::Color::rgb(1, 0, 0));
    // Light's red goes from 0.6 to 1 * 0.5 + 0.5 = 1, and the shadow, which uses Light, shows the
    // same.
    EXPECT_DOUBLE_EQ(readLight->nsColor().red, 1);
    EXPECT_DOUBLE_EQ(readDrop->nsShadow().color.red, 1);
    EXPECT_DOUBLE_EQ(readRamp->nsGradient()->colors.front().red, 1);
}
