/*
 * Writes the OS X part of a Swift stylebook, chiefly the methods that return a canvas as an
 * NSImage. The image is given a drawing block that calls the canvas's drawing method, and it is
 * cached when the canvas takes no parameters.
 */
#include "codegen/swift-csharp/QMCodeOSXSwiftStylebook.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeStylebook.h"
#include "document/QMCanvas.h"

// The number passed to the base class must equal the one install() registers the maker under.
QMCodeOSXSwiftStylebook::QMCodeOSXSwiftStylebook(const Arguments &arguments, int osxVersion)
    : QMCodeSwiftStylebook(arguments, 64), m_osxVersion(osxVersion)
{
}

std::shared_ptr<QMCodeOSXSwiftStylebook> QMCodeOSXSwiftStylebook::stylebookCodeWithIdentifier(
    const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
    const Desks &desks, const std::shared_ptr<QMLibrary> &library, int osxVersion)
{
    return std::make_shared<QMCodeOSXSwiftStylebook>(
        Arguments{identifier, projectName, authorName, companyName, desks, library}, osxVersion);
}

void QMCodeOSXSwiftStylebook::install()
{
    QMCodeStylebook::registerMaker(64, [](const QMCodeStylebook::Request &request) {
        return std::make_shared<QMCodeOSXSwiftStylebook>(request.arguments, request.osxVersion);
    });
}

QString QMCodeOSXSwiftStylebook::declarationOfGeneratedImageGetter(QMCanvas &canvas)
{
    QMCodeProcedural *code = codeOfCanvas(canvas);
    // A canvas without a generator gets no getter.
    if (!code)
        return {};
    const QString name = imageMethodName(canvas);
    const QString cache = QStringLiteral("Cache.") + name;
    // With parameters the picture depends on the arguments, so a new image is returned on each
    // call; otherwise it is stored in Cache and reused.
    const bool parameters = !code->parameters().empty();
    // The drawing's identifiers are added before the getter's own name and text.
    for (const QString &identifier : code->allIdentifiers())
        addIdentifier(identifier);
    addIdentifier(name);
    QString text = imageGetterOpening(canvas, *code, parameters);
    addIdentifier(QStringLiteral("dstRect"));
    text += line(QStringLiteral("%1 NSImage(size: %2, flipped: %3) { (NSRect) -> Bool in ")
                     .arg(parameters ? QStringLiteral("return") : cache + QStringLiteral(" ="),
                          imageSize(canvas, *code, QStringLiteral("NSMakeSize(%1, %2)")),
                          canvas.isFlipped() ? QStringLiteral("true") : QStringLiteral("false")));
    indent();
    text += drawingCallLines(canvas);
    text += line(QStringLiteral("return true"));
    dedent();
    text += line(QStringLiteral("}"));
    // The image was only assigned to the optional cache entry above, so it still has to be
    // unwrapped and returned.
    if (!parameters) {
        text += QLatin1Char('\n');
        text += line(QStringLiteral("return %1!").arg(cache));
    }
    // Closes the method itself, whose brace comes from imageGetterOpening; the earlier dedent
    // closed the drawing block.
    dedent();
    text += line(QStringLiteral("}"));
    return text + QLatin1Char('\n');
}
