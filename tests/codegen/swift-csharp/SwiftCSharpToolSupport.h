/*
 * Runs generated Swift and C# through outside tools and hands back what they complain about. Each
 * checker writes its text to a temporary directory, starts the tool through a shell and returns an
 * optional string: null when the check could not be run, empty when nothing was reported,
 * otherwise the tool's output. Swift is only parsed. C# is compiled, with stub types written in
 * front of it, so wrong member names and argument types show up as well as bad syntax.
 */
#pragma once

#include <optional>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include "CSharpEvaluationTestSupport.h"
#include "common/ExternalTool.h"

namespace qmtest {

// The UIKit, Core Graphics and Foundation members the generated C# calls, with the
// signatures the iOS C# bindings publish; bodies only make the file compile.
inline const char *csharpBindingStubs()
{
    // Only the signatures count, since the result is compiled and not run: bodies return a
    // default, the receiver or a fixed value. A member that a generator starts to call must be
    // added here, or correct output fails to compile; a signature looser than the real one lets
    // wrong output through. Of CGSize, CGPoint and CGRect, only CGSize has a constructor for
    // double beside the one for nfloat. The types sit outside any namespace, apart from a few in
    // ObjCRuntime and Foundation, and the empty namespaces exist so that using lines naming them
    // resolve. nfloat is used here but not declared, so the text needs csharpStubSource() with it.
    return R"cs(
public class NSDictionary { }
public struct CGSize {
    public CGSize(nfloat width, nfloat height) { Width = width; Height = height; }
    public CGSize(double width, double height) { Width = (nfloat)width; Height = (nfloat)height; }
    public nfloat Width; public nfloat Height;
}
public struct CGPoint { public CGPoint(nfloat x, nfloat y) { X = x; Y = y; } public nfloat X; public nfloat Y; }
public struct CGRect {
    public CGRect(nfloat x, nfloat y, nfloat width, nfloat height) { X = x; Y = y; Width = width; Height = height; }
    public nfloat X; public nfloat Y; public nfloat Width; public nfloat Height;
    public CGSize Size { get { return new CGSize(Width, Height); } }
    public CGPoint Location { get { return new CGPoint(X, Y); } }
    public nfloat GetMinX() { return X; }
    public nfloat GetMinY() { return Y; }
    public nfloat GetMaxX() { return X + Width; }
    public nfloat GetMaxY() { return Y + Height; }
    public nfloat GetMidX() { return X + Width / 2; }
    public nfloat GetMidY() { return Y + Height / 2; }
    public static CGRect Inflate(CGRect rect, nfloat x, nfloat y) { return rect; }
}
public struct CGAffineTransform {
    public static CGAffineTransform MakeIdentity() { return new CGAffineTransform(); }
    public static CGAffineTransform MakeScale(nfloat sx, nfloat sy) { return new CGAffineTransform(); }
    public static CGAffineTransform MakeRotation(nfloat angle) { return new CGAffineTransform(); }
    public static CGAffineTransform MakeTranslation(nfloat tx, nfloat ty) { return new CGAffineTransform(); }
    public static CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) { return t; }
    public void Translate(nfloat tx, nfloat ty) { }
    public void Scale(nfloat sx, nfloat sy) { }
    public void Rotate(nfloat angle) { }
    public CGPoint TransformPoint(CGPoint point) { return point; }
}
public enum CGBlendMode {
    Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight, HardLight, Difference,
    Exclusion, Hue, Saturation, Color, Luminosity, Clear, Copy, SourceIn, SourceOut, SourceAtop, DestinationOver,
    DestinationIn, DestinationOut, DestinationAtop, XOR, PlusDarker, PlusLighter
}
[System.Flags] public enum CGGradientDrawingOptions { None = 0, DrawsBeforeStartLocation = 1, DrawsAfterEndLocation = 2 }
public enum CGLineCap { Butt, Round, Square }
public enum CGLineJoin { Miter, Round, Bevel }
public class CGColorSpace { public static CGColorSpace CreateDeviceRGB() { return new CGColorSpace(); } }
public class CGColor {
    public CGColor(CGColor source, nfloat alpha) { }
    public nfloat Alpha { get { return 1; } }
}
public class CGImage { }
public class CGPath { public CGRect PathBoundingBox { get { return new CGRect(); } } }
public class CGGradient { public CGGradient(CGColorSpace colorspace, CGColor[] colors, nfloat[] locations) { } }
public class CGContext {
    public void SaveState() { }
    public void RestoreState() { }
    public void SetShadow(CGSize offset, nfloat blur, CGColor color) { }
    public void SetShadow(CGSize offset, nfloat blur) { }
    public void ClipToRect(CGRect rect) { }
    public void SetAlpha(nfloat alpha) { }
    public void BeginTransparencyLayer(NSDictionary auxiliaryInfo = null) { }
    public void BeginTransparencyLayer(CGRect rectangle, NSDictionary auxiliaryInfo = null) { }
    public void EndTransparencyLayer() { }
    public void SetBlendMode(CGBlendMode mode) { }
    public void SetFillColor(CGColor color) { }
    public void DrawLinearGradient(CGGradient gradient, CGPoint startPoint, CGPoint endPoint, CGGradientDrawingOptions options) { }
    public void DrawRadialGradient(CGGradient gradient, CGPoint startCenter, nfloat startRadius, CGPoint endCenter, nfloat endRadius, CGGradientDrawingOptions options) { }
    public void ScaleCTM(nfloat sx, nfloat sy) { }
    public void TranslateCTM(nfloat tx, nfloat ty) { }
    public void RotateCTM(nfloat angle) { }
    public void ConcatCTM(CGAffineTransform transform) { }
    public void DrawTiledImage(CGRect rect, CGImage image) { }
    public void SetPatternPhase(CGSize phase) { }
    public void SetLineDash(nfloat phase, nfloat[] lengths) { }
    public CGPoint ConvertPointToUserSpace(CGPoint point) { return point; }
    public CGAffineTransform GetCTM() { return new CGAffineTransform(); }
}
public class UIColor {
    public static UIColor FromRGBA(nfloat red, nfloat green, nfloat blue, nfloat alpha) { return new UIColor(); }
    public static UIColor FromHSBA(nfloat hue, nfloat saturation, nfloat brightness, nfloat alpha) { return new UIColor(); }
    public static UIColor FromPatternImage(UIImage image) { return new UIColor(); }
    public static UIColor Black { get { return new UIColor(); } }
    public static UIColor White { get { return new UIColor(); } }
    public static UIColor Gray { get { return new UIColor(); } }
    public static UIColor Red { get { return new UIColor(); } }
    public static UIColor Clear { get { return new UIColor(); } }
    public UIColor ColorWithAlpha(nfloat alpha) { return this; }
    public void GetRGBA(out nfloat red, out nfloat green, out nfloat blue, out nfloat alpha) { red = green = blue = alpha = 1; }
    public void GetHSBA(out nfloat hue, out nfloat saturation, out nfloat brightness, out nfloat alpha) { hue = saturation = brightness = alpha = 1; }
    public CGColor CGColor { get { return null; } }
    public void SetFill() { }
    public void SetStroke() { }
}
public class NSShadow : Foundation.NSObject {
    public UIColor ShadowColor { get; set; }
    public CGSize ShadowOffset { get; set; }
    public nfloat ShadowBlurRadius { get; set; }
}
public class UIFont {
    public static UIFont FromName(string name, nfloat size) { return new UIFont(); }
    public static UIFont SystemFontOfSize(nfloat size) { return new UIFont(); }
    public static UIFont BoldSystemFontOfSize(nfloat size) { return new UIFont(); }
    public static UIFont ItalicSystemFontOfSize(nfloat size) { return new UIFont(); }
    public static nfloat LabelFontSize { get { return 17; } }
    public static nfloat ButtonFontSize { get { return 18; } }
    public static nfloat SmallSystemFontSize { get { return 12; } }
    public static nfloat SystemFontSize { get { return 14; } }
}
public class UIImage : Foundation.NSObject {
    public static UIImage FromFile(string filename) { return new UIImage(); }
    public CGSize Size { get { return new CGSize(); } }
    public CGImage CGImage { get { return null; } }
    public UIImage CreateResizableImage(UIEdgeInsets capInsets, UIImageResizingMode resizingMode) { return this; }
    public UIImage ImageWithRenderingMode(UIImageRenderingMode renderingMode) { return this; }
    public void Draw(CGRect rect) { }
}
public struct UIEdgeInsets { public UIEdgeInsets(nfloat top, nfloat left, nfloat bottom, nfloat right) { } }
public enum UIImageResizingMode { Tile, Stretch }
public enum UIImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate }
[System.Flags] public enum UIRectCorner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = ~0 }
public class UIBezierPath {
    public static UIBezierPath FromRect(CGRect rect) { return new UIBezierPath(); }
    public static UIBezierPath FromOval(CGRect inRect) { return new UIBezierPath(); }
    public static UIBezierPath FromRoundedRect(CGRect rect, nfloat cornerRadius) { return new UIBezierPath(); }
    public static UIBezierPath FromRoundedRect(CGRect rect, UIRectCorner corners, CGSize radii) { return new UIBezierPath(); }
    public CGRect Bounds { get { return new CGRect(); } }
    public CGPath CGPath { get { return new CGPath(); } }
    public nfloat LineWidth { get; set; }
    public nfloat MiterLimit { get; set; }
    public CGLineCap LineCapStyle { get; set; }
    public CGLineJoin LineJoinStyle { get; set; }
    public bool UsesEvenOddFillRule { get; set; }
    public void MoveTo(CGPoint point) { }
    public void AddLineTo(CGPoint point) { }
    public void AddCurveToPoint(CGPoint endPoint, CGPoint controlPoint1, CGPoint controlPoint2) { }
    public void AddArc(CGPoint center, nfloat radius, nfloat startAngle, nfloat endAngle, bool clockWise) { }
    public void ClosePath() { }
    public void AppendPath(UIBezierPath path) { }
    public void ApplyTransform(CGAffineTransform transform) { }
    public void Fill() { }
    public void Stroke() { }
    public void AddClip() { }
}
public enum UILineBreakMode { WordWrap, CharacterWrap, Clip }
public enum UITextAlignment { Left, Center, Right }
[System.Flags] public enum NSStringDrawingOptions { UsesLineFragmentOrigin = 1 }
public class NSStringDrawingContext { }
public class NSParagraphStyle { }
public class NSMutableParagraphStyle : NSParagraphStyle { public UITextAlignment Alignment { get; set; } }
public class UIStringAttributes {
    public UIFont Font { get; set; }
    public UIColor ForegroundColor { get; set; }
    public NSParagraphStyle ParagraphStyle { get; set; }
}
public class NSString {
    public NSString(string text) { }
    public CGRect GetBoundingRect(CGSize size, NSStringDrawingOptions options, UIStringAttributes attributes, NSStringDrawingContext context) { return new CGRect(); }
    public CGSize DrawString(CGRect rect, UIFont font, UILineBreakMode mode, UITextAlignment alignment) { return new CGSize(); }
}
public static class UIGraphics {
    public static CGContext GetCurrentContext() { return new CGContext(); }
    public static void BeginImageContextWithOptions(CGSize size, bool opaque, nfloat scale) { }
    public static UIImage GetImageFromCurrentImageContext() { return new UIImage(); }
    public static void EndImageContext() { }
}
// What the Stylebook's colour extension adds.
public static class UIColorBlendExtension {
    public static UIColor BlendedColor(this UIColor color, nfloat fraction, UIColor other) { return color; }
}
// The namespaces of the Stylebook's using lines and the members it calls there.
namespace System.Drawing { }
namespace CoreGraphics { }
namespace UIKit { }
namespace ObjCRuntime {
    public class Selector { public Selector(string name) { } }
}
namespace Foundation {
    public class NSObject {
        public virtual void PerformSelector(ObjCRuntime.Selector selector, NSObject withObject, double afterDelay) { }
    }
    [System.AttributeUsage(System.AttributeTargets.Class)]
    public sealed class RegisterAttribute : System.Attribute { public RegisterAttribute(string name) { } }
    [System.AttributeUsage(System.AttributeTargets.Property | System.AttributeTargets.Field)]
    public sealed class OutletAttribute : System.Attribute { }
}
)cs";
}

// ERROR and MISSING nodes tree-sitter finds in the Swift texts, parsed in one run; null when
// node or the grammars are missing.
inline std::optional<QString> swiftParseFaults(const QStringList &texts)
{
    // QM_SOURCE_DIR is a string literal joined to the path at compile time, so the tools are found
    // whatever the working directory is.
    const QString tools = QStringLiteral(QM_SOURCE_DIR "/tests/tools");
    // Both the runtime and the compiled grammar are needed. Null, rather than an empty string,
    // lets a caller tell a check that was not made from a text without faults.
    if (!hasTool("node") || !QFile::exists(tools + "/node_modules/tree-sitter-wasms/out/tree-sitter-swift.wasm"))
        return std::nullopt;
    // The directory is deleted with its files when the function returns, by which time the parser
    // has finished with them.
    QTemporaryDir dir;
    QString files;
    // One file for each text, main0.swift, main1.swift and so on, so a single start of node covers
    // the whole list. Each QFile is destroyed at the end of its turn, which flushes and closes it
    // before the parser runs.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QFile file(dir.filePath(QStringLiteral("main%1.swift").arg(i)));
        // A file that cannot be opened gives null too, the same answer as a missing tool.
        if (!file.open(QIODevice::WriteOnly))
            return std::nullopt;
        // The one early form the grammar lacks: "#" before a first parameter label.
        QString source = texts[i];
        // Turns "func draw(#frame: CGRect)" into "func draw(frame: CGRect)". Only a "#" directly
        // after an opening parenthesis is dropped; one after a comma stays. replace() changes the
        // string in place, hence the copy of the list's entry. Lines keep their numbers, but
        // columns after the removed character move one to the left.
        file.write(source.replace(QRegularExpression("\\(#(\\w+):"), "(\\1:").toUtf8());
        // The space in front of each quoted path separates it from the word before. Two texts give
        // " '<dir>/main0.swift' '<dir>/main1.swift'", which the command below appends straight
        // after "swift".
        files += QStringLiteral(" '%1'").arg(file.fileName());
    }
    // The trailing "true" makes the shell succeed whatever the script's exit status is, so the
    // verdict rests on the printed text alone. Passing both values in one arg() call fills them in
    // together, so a percent sign in the first path is not taken for a placeholder.
    const QByteArray out = runTool("sh", {"-c", QStringLiteral("node '%1/parse-check.js' swift%2; true").arg(tools, files)});
    // Returned untrimmed: even a lone line break would count as a fault for a caller that compares
    // with the empty string.
    return QString::fromUtf8(out);
}
inline std::optional<QString> swiftParseFaults(const QString &text)
{
    // The explicit list selects the overload above; passing the plain text would call this
    // function again without end.
    return swiftParseFaults(QStringList{text});
}

// What mcs reports for a drawing's C# inside a harness class against the stubs: empty when it
// compiles; null when mcs is missing. A text that is not a method becomes the body of one.
inline std::optional<QString> csharpCompileFaults(const QString &text)
{
    // Asked before anything is written, so a machine without the compiler gets null at once.
    if (!hasTool("mcs"))
        return std::nullopt;
    QTemporaryDir dir;
    QFile file(dir.filePath("main.cs"));
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    // With the multiline option "^" matches at the start of each line, so a method is recognised
    // even when comments or blank lines come before it, and when it is indented. "// icon"
    // followed by "    public static void DrawIcon()" counts as a method, while a text of plain
    // statements such as "var x = 1;" does not and gets a wrapper.
    const bool method = text.contains(QRegularExpression("^\\s*public ", QRegularExpression::MultilineOption));
    // The stubs go into the same file as the drawing, so one compiler call without references to
    // other libraries is enough. This piece stays first because using directives may not follow
    // type declarations.
    file.write(csharpStubSource());
    file.write(csharpBindingStubs());
    // C# has no functions outside a type, so the text needs a class around it. The class is
    // static, which means that methods in the text must be static as well.
    file.write("public static class Harness {\n");
    // Plain statements are not allowed directly in a class, so they become the body of Draw. A
    // text with its own methods goes in as it is, because a public method cannot be nested in
    // another.
    if (!method)
        file.write("public static void Draw() {\n");
    file.write(text.toUtf8());
    // Closes Draw under the same condition that opened it, so the braces balance in both cases.
    if (!method)
        file.write("}\n");
    file.write("}\n");
    // Without this the end of the source could still be in the buffer when mcs opens the file.
    file.close();
    // A library target needs no Main method. Warnings are errors except 219, a variable that is
    // assigned and never used, which drawing code may well contain. The quotes keep a path with
    // spaces in one piece, and "2>&1" joins the error stream to the output. The echo adds the
    // compiler's exit status as the last line, for example "exit 1", since the status of the shell
    // itself is that of the echo.
    const QByteArray built = runTool("sh", {"-c", QStringLiteral("mcs -nologo -target:library -warnaserror+ -nowarn:219 "
                                                                 "-out:'%1' '%2' 2>&1; echo \"exit $?\"")
                                                      .arg(dir.filePath("main.dll"), file.fileName())});
    // The status line decides, not whether anything was printed, so harmless output from mcs is
    // dropped here. "exit 1" does not match, and neither does "exit 10", because the digit must
    // follow the space.
    if (built.endsWith("exit 0\n"))
        return QString();
    // The text still ends with the status line, so it is never empty on failure. Line numbers in
    // the messages count from the top of main.cs and include the stubs in front of the drawing.
    return QString::fromUtf8(built);
}

} // namespace qmtest
