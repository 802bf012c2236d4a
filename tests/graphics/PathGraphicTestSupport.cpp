/*
 * Supplies path graphic tests with named library items that can be archived, a fixture that puts
 * them to use, and archives with hand-picked keys. The fixture registers the archive classes
 * first, then makes the items, gives its library the default colours and names that library as the
 * one for decoding. The decoder setting is static, so the destructor has to take it back.
 */
#include "PathGraphicTestSupport.h"

#include <cstdlib>

#include "graphics/QMPathGraphic.h"
#include "library/QMNullItem.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/DrawingContext.h"
#include "platform/KeyedUnarchiver.h"

using namespace qm;

const KVClass &FakeItem::staticKVClass()
{
    static const KVClass cls("FakeItem", &QMLibraryItem::staticKVClass(),
                             {
                                 kvProperty("xOffset", &FakeItem::xOffset, &FakeItem::setXOffset),
                                 kvProperty("yOffset", &FakeItem::yOffset, &FakeItem::setYOffset),
                                 kvProperty("blurRadius", &FakeItem::blurRadius, &FakeItem::setBlurRadius),
                                 kvProperty("size", &FakeItem::size, &FakeItem::setSize),
                             });
    return cls;
}

const KVClass &FakeItem::kvClass() const
{
    return staticKVClass();
}

std::shared_ptr<FakeItem> FakeItem::make(const QString &libraryClass, const QString &name)
{
    auto item = std::make_shared<FakeItem>();
    item->m_libraryClass = libraryClass;
    item->setName(name);
    return item;
}

void FakeItem::registerArchiveClasses()
{
    // The first name is the one archiveClassName() returns, so an archived item names a class that
    // the registry knows.
    ArchiveClassRegistry::registerClass<FakeItem>("FakeItem", "QMLibraryItem");
}

void FakeItem::encodeWithCoder(KeyedArchiver &coder)
{
    QMLibraryItem::encodeWithCoder(coder);
    // Beyond what the base class writes, only the library class is added; the offsets, blur radius
    // and size get no key here.
    coder.encodeObject(ArchiveValue(m_libraryClass), QStringLiteral("libraryClass"));
}

void FakeItem::initWithCoder(KeyedUnarchiver &coder)
{
    QMLibraryItem::initWithCoder(coder);
    m_libraryClass = coder.decodeString(QStringLiteral("libraryClass"));
}

PathGraphicFixture::PathGraphicFixture()
{
    QMPathGraphic::registerArchiveClasses();
    FakeItem::registerArchiveClasses();
    gray = FakeItem::make("QMColor", "Gray");
    black = FakeItem::make("QMColor", "Black");
    alert = FakeItem::make("QMColor", "Alert");
    red = FakeItem::make("QMColor", "Red");
    shadow = FakeItem::make("QMShadow", "Shadow");
    image = FakeItem::make("QMImage", "Image");
    QMLibrary &lib = library();
    // Red, shadow and image are not handed over here; tests reach them through the fixture's
    // members.
    lib.setGrayColor(gray);
    lib.setBlackColor(black);
    lib.setAlertColor(alert);
    // A null item the library already has is kept.
    if (!lib.nullItem())
        lib.setNullItem(QMNullItem::nullItem());
    QMPathGraphic::setDecoderLibrary(&lib);
}

PathGraphicFixture::~PathGraphicFixture()
{
    // Without this the decoder would keep pointing at the library of a fixture that is gone.
    QMPathGraphic::setDecoderLibrary(nullptr);
}

QByteArray archiveOfClass(const QString &className, const std::function<void(KeyedArchiver &)> &write)
{
    // Takes its class name and its keys from the caller, so an archive can claim any class and
    // hold any set of keys. It is only ever written, which is why initWithCoder does nothing.
    struct Writer : Archivable {
        QString name;
        std::function<void(KeyedArchiver &)> write;
        QString archiveClassName() const override { return name; }
        void encodeWithCoder(KeyedArchiver &coder) override { write(coder); }
        void initWithCoder(KeyedUnarchiver &) override {}
    };
    auto w = std::make_shared<Writer>();
    w->name = className;
    w->write = write;
    return KeyedArchiver::archivedDataWithRootObject(ArchiveValue(w));
}

