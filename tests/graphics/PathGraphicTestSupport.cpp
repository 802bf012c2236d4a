#include "common/ExternalTool.h"
#include "PathGraphicTestSupport.h"

#include <cstdlib>

#include <QTemporaryDir>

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
    ArchiveClassRegistry::registerClass<FakeItem>("FakeItem", "QMLibraryItem");
}

void FakeItem::encodeWithCoder(KeyedArchiver &coder)
{
    QMLibraryItem::encodeWithCoder(coder);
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
    lib.setGrayColor(gray);
    lib.setBlackColor(black);
    lib.setAlertColor(alert);
    if (!lib.nullItem())
        lib.setNullItem(QMNullItem::nullItem());
    QMPathGraphic::setDecoderLibrary(&lib);
}

PathGraphicFixture::~PathGraphicFixture()
{
    QMPathGraphic::setDecoderLibrary(nullptr);
}

QByteArray archiveOfClass(const QString &className, const std::function<void(KeyedArchiver &)> &write)
{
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

QImage renderPath(const BezierPath &path, int width, int height)
{
    auto context = DrawingContext::makeBitmap(width, height);
    context->setFillColor(Color::rgb(0, 0, 0));
    context->fillPath(path);
    return context->makeImage();
}

QImage renderSvg(const QString &svg, int width, int height)
{
    QTemporaryDir dir;
    QString in = dir.filePath("in.svg");
    QString out = dir.filePath("out.png");
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">%3</svg>")
                   .arg(width)
                   .arg(height)
                   .arg(svg)
                   .toUtf8());
    file.close();
    if (qmtest::runTool("rsvg-convert", {"-o", out, in}).isNull())
        return {};
    return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

int inkDistance(const QImage &a0, const QImage &b0, int limit)
{
    const QImage a = a0.convertToFormat(QImage::Format_ARGB32);
    const QImage b = b0.convertToFormat(QImage::Format_ARGB32);
    auto ink = [](const QImage &img, int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qAlpha(img.pixel(x, y)) >= 128;
    };
    int worst = 0;
    for (const auto &[from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (int y = 0; y < from->height(); ++y) {
            for (int x = 0; x < from->width(); ++x) {
                if (!ink(*from, x, y))
                    continue;
                int d = 0;
                while (d <= limit) {
                    bool found = false;
                    for (int dy = -d; dy <= d && !found; ++dy)
                        for (int dx = -d; dx <= d && !found; ++dx)
                            found = ink(*to, x + dx, y + dy);
                    if (found)
                        break;
                    ++d;
                }
                worst = std::max(worst, d);
            }
        }
    }
    return worst;
}
