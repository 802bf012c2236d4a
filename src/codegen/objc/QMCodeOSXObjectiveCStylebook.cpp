/*
 * Writes the AppKit side of a Stylebook: a getter that returns a canvas as an NSImage, and the
 * header of the NSShadow category. The getter wraps a call of the canvas's drawing method in one
 * of two ways, chosen by the OS X version. Whether the image is cached and who owns it depend on
 * the method's parameters and on ARC.
 */
#include "codegen/objc/QMCodeOSXObjectiveCStylebook.h"

#include "codegen/core/QMCodeProcedural.h"
#include "document/QMCanvas.h"
#include "graphics/QMSymbolParameter.h"

QMCodeOSXObjectiveCStylebook::QMCodeOSXObjectiveCStylebook(const Arguments &arguments, int memoryManagement,
                                                           int osxVersion)
    : QMCodeObjectiveCStylebook(arguments, 1)
{
    // These run in the body, after the base is built, so the base constructor cannot yet rely on
    // the version or the memory option.
    setOsxVersion(osxVersion);
    setMemoryManagement(memoryManagement);
}

std::shared_ptr<QMCodeOSXObjectiveCStylebook> QMCodeOSXObjectiveCStylebook::stylebookCodeWithIdentifier(
    const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
    const Desks &desks, const std::shared_ptr<QMLibrary> &library, int memoryManagement, int osxVersion)
{
    return std::make_shared<QMCodeOSXObjectiveCStylebook>(
        Arguments{identifier, projectName, authorName, companyName, desks, library}, memoryManagement, osxVersion);
}

// Returns the whole getter as text, or nothing when the canvas has no code. A getter without
// parameters stores its image in a variable named after the method with a leading underscore; one
// with parameters builds a new image per call, since the result depends on the arguments.
QString QMCodeOSXObjectiveCStylebook::declarationOfGeneratedImageGetter(QMCanvas &canvas)
{
    QMCodeProcedural *code = codeOfCanvas(canvas);
    if (!code)
        return {};
    bool parameters = false;
    QString text = imageMethodPrefix(canvas, QStringLiteral("NSImage"), parameters);
    const QString method = imageMethodName(canvas);
    const QString cache = QLatin1Char('_') + method;
    // A canvas with a symbol frame is sized by that argument, so a parameter called frame gives
    // "frame.size". Otherwise the canvas's own width and height are written in as constants.
    const QString size = canvas.hasSymbolFrame()
                             ? code->sizeRectAccessorFromExpression(canvas.symbolFrameParameter()->identifier())
                             : QStringLiteral("NSMakeSize(%1, %2)")
                                   .arg(QMCodeProcedural::prettyFloat2(canvas.width()),
                                        QMCodeProcedural::prettyFloat2(canvas.height()));
    // imageWithSize:flipped:drawingHandler: does not exist on older systems, so a version of 70
    // takes the lockFocus route and 80 takes the block route.
    if (m_osxVersion < 80) {
        QString image = QStringLiteral("[NSImage.alloc initWithSize: %1]").arg(size);
        // alloc gives an owned image. The cache keeps that ownership, but an image returned
        // straight to the caller has to be autoreleased without ARC.
        if (parameters && !isARC())
            image = QStringLiteral("[%1 autorelease]").arg(image);
        text += line(QStringLiteral("%1 = %2;").arg(parameters ? QStringLiteral("NSImage* ") + method : cache, image));
        const QString variable = parameters ? method : cache;
        text += line(QStringLiteral("[%1 lockFocus];").arg(variable));
        text += drawingCallLine(canvas);
        text += line(QStringLiteral("[%1 unlockFocus];").arg(variable));
        text += blankLine();
        text += line(QStringLiteral("return %1;").arg(variable));
    } else {
        // The block's parameter name is recorded as an identifier because the drawing call is
        // written inside its scope.
        addIdentifier(QStringLiteral("dstRect"));
        text += line(QStringLiteral("%1 [NSImage imageWithSize: %2 flipped: %3 drawingHandler: ^(NSRect dstRect)")
                         .arg(parameters ? QStringLiteral("return") : cache + QStringLiteral(" ="), size,
                              canvas.isFlipped() ? QStringLiteral("YES") : QStringLiteral("NO")));
        text += line(QStringLiteral("{"));
        indent();
        text += drawingCallLine(canvas);
        text += line(QStringLiteral("return YES;"));
        dedent();
        // The reverse of the alloc case: this class method returns an image the caller does not
        // own, so without ARC the cached one needs a retain and the directly returned one does
        // not.
        text += line(QStringLiteral("}]%1;").arg(!parameters && !isARC() ? QStringLiteral(".retain") : QString()));
        if (!parameters) {
            text += blankLine();
            text += line(QStringLiteral("return %1;").arg(cache));
        }
    }
    // Closes the method body opened by the text from imageMethodPrefix().
    dedent();
    text += line(QStringLiteral("}"));
    return text + blankLine();
}

// Declares the category that shadowWithColor:offset:blurRadius: calls depend on, or returns
// nothing when no shadow category is needed.
QString QMCodeOSXObjectiveCStylebook::classHeaderCode()
{
    if (!needsShadowCategory())
        return {};
    return QStringLiteral("\n\n\n") + line(QStringLiteral("@interface NSShadow (QuillmarkAdditions)")) + blankLine()
           + line(QStringLiteral("+ (instancetype)shadowWithColor: (NSColor*)color offset: (CGSize)offset blurRadius: "
                                 "(CGFloat)blurRadius;"))
           + blankLine() + line(QStringLiteral("@end"));
}
