/*
 * Turns a fixture canvas into an HTML page with its style sheet and picks the result apart for
 * tests. SetUp installs the generator and sets the origin; tests then add shapes or a frame and
 * call page(), which first makes the element names unique and then generates. The static helpers
 * read the finished code object: the two texts, the declarations of one rule, the warnings and the
 * decoded SVG images. Because page() may rename graphics, a test should read an identifier after
 * that call, not before it.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "WebFixtureTestSupport.h"
#include "codegen/core/QMCodeWarning.h"
#include "codegen/web/QMCodeHTMLCSS.h"
#include "foundation/Base64.h"
#include "graphics/QMFrame.h"

// The web fixtures with the HTML with CSS generator installed.
class HtmlCssTest : public WebFixtureTest {
protected:
    void SetUp() override
    {
        WebFixtureTest::SetUp();
        QMCodeHTMLCSS::install();
        // Puts y = 0 at the top edge, so shapes on the page have negative y.
        canvas->setOrigin(qm::Point(0, kHeight));
        commit();
    }

    // A frame in root-group space, anchored at its top-left corner as the tools make it.
    std::shared_ptr<QMFrame> frameAt(const qm::Rect &rect)
    {
        auto frame = QMFrame::frameWithCanvas(canvas.get());
        frame->setName(QStringLiteral("Window"));
        // The anchor is the top-left corner and the frame's rectangle is relative to it. For
        // Rect(10, -60, 80, 50) the anchor is (10, -10) and the rectangle (0, -50, 80, 50).
        frame->setAnchor(qm::Point(rect.origin.x, rect.origin.y + rect.size.height));
        frame->setFrame(qm::Rect(0, -rect.size.height, rect.size.width, rect.size.height));
        canvas->rootGroup()->addGraphic(frame);
        commit();
        return frame;
    }
    QMCode::GraphicSet wholeCanvas() const
    {
        QMCode::GraphicSet set;
        for (const auto &graphic : canvas->allGraphics())
            set.insert(graphic);
        return set;
    }
    // The fixtures' builders number names per shape kind, but an element id must be unique.
    void distinctNames()
    {
        QSet<QString> taken;
        int serial = 0;
        for (const auto &graphic : canvas->allGraphics()) {
            // The loop repeats until the identifier is free, since the new name may itself be
            // taken by an earlier graphic. The serial runs on across graphics, so no number is
            // tried twice. The first holder of a name keeps it.
            while (taken.contains(graphic->identifier())) {
                graphic->setName(QStringLiteral("Element %1").arg(++serial));
                commit();
            }
            taken.insert(graphic->identifier());
        }
    }
    std::shared_ptr<QMCodeHTMLCSS> page(const QMCode::GraphicSet &selection)
    {
        // Has to happen before generation, which writes the identifiers into the page and the
        // style sheet.
        distinctNames();
        auto code = QMCodeHTMLCSS::codeForCanvas(canvas, selection, document->sharedLibrary());
        if (code)
            code->generate();
        return code;
    }
    std::shared_ptr<QMCodeHTMLCSS> page() { return page(wholeCanvas()); }
    static QString text(const QMCode &code, const QString &name)
    {
        const auto it = code.resources().find(name);
        // Missing and binary resources both give a null string, so std::get cannot throw.
        if (it == code.resources().end() || !std::holds_alternative<QString>(it->second))
            return {};
        return std::get<QString>(it->second);
    }
    static QString htmlOf(const QMCode &code) { return text(code, QStringLiteral("index.html")); }
    static QString cssOf(const QMCode &code) { return text(code, QStringLiteral("style.css")); }
    // The declarations of one rule, without their indentation.
    static QStringList ruleOf(const QMCode &code, const QString &identifier)
    {
        const QStringList lines = cssOf(code).split(QLatin1Char('\n'));
        QStringList rule;
        // The selector must fill its line, so the rule of "box" is not mistaken for that of
        // "box2".
        const qsizetype start = lines.indexOf(QLatin1Char('#') + identifier);
        // A marker instead of an empty list tells a missing rule from one without declarations.
        if (start < 0)
            return {QStringLiteral("<no rule>")};
        // Skips the selector and the opening brace, and stops at the closing brace or at the end
        // of the text.
        for (qsizetype i = start + 2; i < lines.size() && lines[i] != QLatin1String("}"); ++i)
            rule << lines[i].mid(4);
        return rule;
    }
    static QStringList warningsOf(const QMCode &code)
    {
        QStringList list;
        for (const auto &warning : code.warnings())
            list << warning->message();
        return list;
    }
    // The SVG images of the style sheet's data addresses, decoded.
    static QStringList svgImagesOf(const QMCode &code)
    {
        QStringList images;
        // The closing parenthesis after the data belongs to the pattern, so it matches addresses
        // written without quotes. Images of other types are passed over.
        static const QRegularExpression data(QStringLiteral("data:image/svg\\+xml;base64,([A-Za-z0-9+/=]*)\\)"));
        for (auto it = data.globalMatch(cssOf(code)); it.hasNext();)
            images << QString::fromUtf8(QByteArray::fromBase64(it.next().captured(1).toLatin1()));
        return images;
    }
};
