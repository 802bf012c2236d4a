#pragma once

#include <memory>
#include <ostream>
#include <variant>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "canvas/render/RenderTestSupport.h"
#include "codegen/web/QMCodeSVG.h"
#include "common/ExternalTool.h"
#include "common/QStringPrinting.h"
#include "document/QMCanvasClone.h"
#include "graphics/QMSymbol.h"
#include "platform/qt/QtImage.h"

// A canvas with the renderers and the SVG generator installed. By default the canvas has its
// origin at the top-left corner, y up, where documents keep the plain numbers.
class SvgTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        QMSymbol::registerArchiveClasses();
        QMCanvasClone::registerSymbolContentReplacer();
        QMCodeSVG::install();
        canvas->setName(QStringLiteral("Canvas"));
        setCanvasSize(100, 80);
        topLeftOrigin();
    }

    // The origin at the top-left corner (flipped) or the bottom-left one (unflipped).
    void topLeftOrigin(QMCanvas *target = nullptr)
    {
        QMCanvas &c = target ? *target : *canvas;
        c.setOriginType(2);
        commit();
    }
    void bottomLeftOrigin(QMCanvas *target = nullptr)
    {
        QMCanvas &c = target ? *target : *canvas;
        c.setOriginType(1);
        commit();
    }

    std::shared_ptr<QMCodeSVG> generated(const std::shared_ptr<QMCanvas> &of = nullptr)
    {
        auto code = QMCodeSVG::codeForCanvas(of ? of : canvas, {}, document->sharedLibrary());
        if (code)
            code->generate();
        return code;
    }
    static QString documentOf(const QMCodeSVG &code)
    {
        const auto it = code.resources().find(code.mainResource());
        if (it == code.resources().end() || !std::holds_alternative<QString>(it->second))
            return {};
        return std::get<QString>(it->second);
    }
    QString svg(const std::shared_ptr<QMCanvas> &of = nullptr) { return documentOf(*generated(of)); }

    // The lines of the document between the comment line and "</svg>", without indentation
    // of the first level.
    static QStringList bodyOf(const QString &document)
    {
        QStringList lines = document.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList body;
        for (int i = 4; i + 1 < lines.size(); ++i)
            body << lines[i].mid(4);
        return body;
    }

    // A named graphic (its identifier follows the name; frame in the group's space) added to the group in the group's
    // coordinates.
    template <class T>
    std::shared_ptr<T> named(std::shared_ptr<T> graphic, const QString &name, const qm::Rect &frame,
                             const QMLibraryItemPtr &fill, QMGroup *group = nullptr)
    {
        graphic->setName(name);
        // As the tools place them: the anchor at the top-left corner on a flipped canvas, the
        // bottom-left one otherwise, so that the graphic is not transformed.
        const bool flipped = canvas->isFlipped();
        graphic->setAnchor(qm::Point(frame.origin.x, frame.origin.y + (flipped ? frame.size.height : 0)));
        graphic->setFrame(qm::Rect(0, flipped ? -frame.size.height : 0, frame.size.width, frame.size.height));
        graphic->setFill(fill);
        (group ? group : canvas->rootGroup())->addGraphic(graphic);
        commit();
        return graphic;
    }
    std::shared_ptr<QMGroup> namedGroup(const QString &name, QMGroup *parent = nullptr)
    {
        auto group = QMGroup::groupWithCanvas(canvas.get());
        group->setName(name);
        (parent ? parent : canvas->rootGroup())->addGraphic(group);
        commit();
        return group;
    }
    void clear(QMCanvas *target = nullptr)
    {
        QMCanvas &c = target ? *target : *canvas;
        c.rootGroup()->setShapesAndGroups({});
        c.rootGroup()->setFrames({});
        // Each fixture starts from a flipped canvas with its origin at the top-left corner,
        // whatever the one before did to it.
        c.setIsFlipped(true);
        c.setOrigin(qm::Point(0, c.height()));
        commit();
    }
};

// Whether xmllint reads the text as well-formed XML; its complaints go to errors.
inline bool isWellFormed(const QString &document, QString *errors)
{
    return !qmtest::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")},
                            document.toUtf8(), errors)
                .isNull();
}

// Writes every resource of the generator into the folder (texts as UTF-8).
inline bool writeResources(const QMCode &code, const QString &folder)
{
    for (const auto &[name, content] : code.resources()) {
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (const auto *text = std::get_if<QString>(&content))
            file.write(text->toUtf8());
        else
            file.write(std::get<QByteArray>(content));
    }
    return true;
}
