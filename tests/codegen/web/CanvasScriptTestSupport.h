#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "WebFixtureTestSupport.h"
#include "codegen/core/QMCodeWarning.h"
#include "codegen/web/QMCodeCanvasJavaScript.h"

// The web fixtures with the canvas script generator installed.
class CanvasScriptTest : public WebFixtureTest {
protected:
    void SetUp() override
    {
        WebFixtureTest::SetUp();
        QMCodeCanvasJavaScript::install();
        canvas->setOrigin(qm::Point(0, kHeight));
        commit();
    }

    QMCode::GraphicSet wholeCanvas(QMCanvas *of = nullptr) const
    {
        QMCode::GraphicSet set;
        for (const auto &graphic : (of ? of : canvas.get())->allGraphics())
            set.insert(graphic);
        return set;
    }
    std::shared_ptr<QMCodeCanvasJavaScript> script(int resolutionBehavior = 0)
    {
        auto code = QMCodeCanvasJavaScript::codeForCanvas(canvas, wholeCanvas(), document->sharedLibrary(),
                                                          resolutionBehavior, QStringLiteral("Stylebook"));
        if (code)
            code->generate();
        return code;
    }
    static QString text(const QMCode &code, const QString &name)
    {
        const auto it = code.resources().find(name);
        if (it == code.resources().end() || !std::holds_alternative<QString>(it->second))
            return {};
        return std::get<QString>(it->second);
    }
    static QString scriptText(const QMCode &code) { return text(code, QStringLiteral("scripts/canvas.js")); }
    static QString pageText(const QMCode &code) { return text(code, QStringLiteral("index.html")); }
    // The drawing function's body lines, without their first level of indentation.
    static QStringList bodyLines(const QMCode &code)
    {
        const QString js = scriptText(code);
        const qsizetype start = js.indexOf(QStringLiteral("function draw"));
        QStringList lines;
        if (start < 0)
            return lines;
        const QStringList all = js.mid(start).split(QLatin1Char('\n'));
        for (qsizetype i = 2; i < all.size(); ++i) {
            if (all[i] == QLatin1String("}"))
                break;
            lines << all[i].mid(4);
        }
        return lines;
    }
    static QStringList warningsOf(const QMCode &code)
    {
        QStringList list;
        for (const auto &warning : code.warnings())
            list << warning->message();
        return list;
    }
};

// Whether node accepts the script's syntax; its complaints go to errors.
inline bool nodeAcceptsScript(const QString &script, QString *errors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("canvas.js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(script.toUtf8());
    file.close();
    return !qmtest::runTool(QStringLiteral("node"), {QStringLiteral("--check"), path}, {}, errors).isNull();
}
