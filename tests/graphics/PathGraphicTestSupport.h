#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>

#include "GraphicTestSupport.h"
#include "common/SvgRendering.h"
#include "library/QMLibraryItem.h"
#include "platform/BezierPath.h"
#include "platform/KeyedArchiver.h"
#include "platform/qt/QtImage.h"

// Stand-ins for the library's colours, shadows and images: items filed under the library's
// class names, archived under names of their own.
class FakeItem : public QMLibraryItem {
public:
    QM_KV_OBJECT
    static std::shared_ptr<FakeItem> make(const QString &libraryClass, const QString &name);
    static void registerArchiveClasses();

    QString libraryClassName() const override { return m_libraryClass; }
    QString archiveClassName() const override { return QStringLiteral("FakeItem"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    double xOffset() const { return m_xOffset; }
    void setXOffset(double v) { m_xOffset = v; }
    double yOffset() const { return m_yOffset; }
    void setYOffset(double v) { m_yOffset = v; }
    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double v) { m_blurRadius = v; }
    qm::Size size() const { return m_size; }
    void setSize(qm::Size s) { m_size = s; }

    FakeItem() = default;

    QString m_libraryClass;
    double m_xOffset = 0;
    double m_yOffset = 0;
    double m_blurRadius = 0;
    qm::Size m_size;
};

// A graphic fixture whose library holds grey, black, alert and red colours, a shadow and an
// image, and whose decoder library is that library.
struct PathGraphicFixture : GraphicFixture {
    PathGraphicFixture();
    ~PathGraphicFixture();
    template <class T>
    std::shared_ptr<T> make()
    {
        auto g = QMGraphic::makeWithCanvas<T>(&canvas);
        root->addGraphic(g);
        canvas.graphics.push_back(g.get());
        document.m_undo->closeEventGroup();
        document.m_undo->removeAllActions();
        return g;
    }
    QMLibrary &library() { return *document.m_library; }

    std::shared_ptr<FakeItem> gray, black, alert, red, shadow, image;
};

// An archive whose root object, of the given class, writes exactly these keys.
QByteArray archiveOfClass(const QString &className, const std::function<void(qm::KeyedArchiver &)> &write);

using qmtest::inkDistance;
using qmtest::renderPath;
using qmtest::renderSvg;

// The end points of a path's elements, closing elements left out.
inline std::vector<qm::Point> corners(const qm::BezierPath &path)
{
    std::vector<qm::Point> result;
    for (const qm::PathElement &e : path.elements())
        if (e.type != qm::PathElementType::ClosePath)
            result.push_back(e.endPoint());
    return result;
}
