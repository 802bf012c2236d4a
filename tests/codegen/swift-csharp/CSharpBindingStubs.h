/*
 * Lets tests check generated C# and Swift on a machine without the iOS SDK. For C# it supplies
 * source text to be compiled along with the generated code, so that a wrong name, argument type or
 * missing cast shows up as a compiler error. That text uses nfloat without declaring it and must
 * follow csharpStubSource(), which opens with a using directive that C# accepts only ahead of type
 * declarations. For Swift it writes the text to a temporary file and has a node script parse it,
 * which checks syntax but not types. An absent result there means that nothing was checked, which
 * callers must keep apart from an empty report.
 */
#pragma once

#include <optional>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include "common/ExternalTool.h"

namespace qmtest {

// The UIKit, Core Graphics and Foundation members the generated C# calls, with the
// signatures the Xamarin bindings publish; bodies only make the file compile. After
// csharpStubSource() (nfloat, NMath).
inline const char *csharpBindingStubs()
{
    // The cs delimiter lets the C# contain quotes and parentheses unescaped. CGSize has a second
    // constructor for doubles because double converts to nfloat only by a cast: new CGSize(1.5,
    // 2.5) compiles, while CGPoint with the same arguments does not. The rectangle getters do
    // compute: X 10 and Width 20 give GetMaxX 30 and GetMidX 20. Out parameters are assigned
    // because C# demands it before returning. UIImage and NSShadow derive from NSObject, so
    // PerformSelector accepts them. The types stand in the global namespace; the empty namespaces
    // exist so that using lines resolve.
    return R"cs(
public struct CGSize {
    public CGSize(nfloat width, nfloat height) { Width = width; Height = height; }
    public CGSize(double width, double height) { Width = (nfloat)width; Height = (nfloat)height; }
    public nfloat Width; public nfloat Height;
}
public struct CGPoint { public CGPoint(nfloat x, nfloat y) { X = x; Y = y; } public nfloat X; public nfloat Y; }
public struct CGRect {
    public CGRect(nfloat x, nfloat y, nfloat width, nfloat height) { X = x; Y = y; Width = width; Height = height; }
    public nfloat X; public nfloat Y; public nfloat Width; public nfloat Height;
    public CGPoint Location { get { return new CGPoint(X, Y); } }
    public CGSize Size { get { return new CGSize(Width, Height); } }
    public nfloat GetMinX() { return X; }
    public nfloat GetMinY() { return Y; }
    public nfloat GetMaxX() { return X + Width; }
    public nfloat GetMaxY() { return Y + Height; }
    public nfloat GetMidX() { return X + Width / 2; }
    public nfloat GetMidY() { return Y + Height / 2; }
}
public enum CGBlendMode {
    Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight, HardLight, Difference,
    Exclusion, Hue, Saturation, Color, Luminosity, Clear, Copy, SourceIn, SourceOut, SourceAtop, DestinationOver,
    DestinationIn, DestinationOut, DestinationAtop, XOR, PlusDarker, PlusLighter
}
public class CGColorSpace { public static CGColorSpace CreateDeviceRGB() { return new CGColorSpace(); } }
public class CGColor {
    public CGColor(CGColor source, nfloat alpha) { }
    public nfloat Alpha { get { return 1; } }
}
public class CGGradient { public CGGradient(CGColorSpace colorspace, CGColor[] colors, nfloat[] locations) { } }
public class CGContext {
    public void SaveState() { }
    public void RestoreState() { }
    public void SetShadow(CGSize offset, nfloat blur, CGColor color) { }
    public void SetShadow(CGSize offset, nfloat blur) { }
    public void ClipToRect(CGRect rect) { }
    public void SetAlpha(nfloat alpha) { }
    public void BeginTransparencyLayer() { }
    public void EndTransparencyLayer() { }
    public void SetBlendMode(CGBlendMode mode) { }
    public void SetFillColor(CGColor color) { }
    public void TranslateCTM(nfloat tx, nfloat ty) { }
    public void ScaleCTM(nfloat sx, nfloat sy) { }
    public void RotateCTM(nfloat angle) { }
}
public class UIColor {
    public static UIColor FromRGBA(nfloat red, nfloat green, nfloat blue, nfloat alpha) { return new UIColor(); }
    public static UIColor FromHSBA(nfloat hue, nfloat saturation, nfloat brightness, nfloat alpha) { return new UIColor(); }
    public static UIColor Black { get { return new UIColor(); } }
    public static UIColor White { get { return new UIColor(); } }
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
    public UIImage CreateResizableImage(UIEdgeInsets capInsets, UIImageResizingMode resizingMode) { return this; }
    public UIImage ImageWithRenderingMode(UIImageRenderingMode renderingMode) { return this; }
    public void Draw(CGRect rect) { }
}
public struct UIEdgeInsets { public UIEdgeInsets(nfloat top, nfloat left, nfloat bottom, nfloat right) { } }
public enum UIImageResizingMode { Tile, Stretch }
public enum UIImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate }
public class UIBezierPath { public CGRect Bounds { get { return new CGRect(); } } public void Fill() { } }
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

// ERROR and MISSING nodes tree-sitter finds in the Swift text; null when node or the grammars
// are missing. The one early form the grammar lacks ("#" before a first parameter label) is
// rewritten first.
inline std::optional<QString> swiftParseFaults(const QString &text)
{
    // QM_SOURCE_DIR is joined to the literal at compile time, so the check looks for the source
    // tree where it stood when the test was built.
    const QString tools = QStringLiteral(QM_SOURCE_DIR "/tests/tools");
    // Both the interpreter and the compiled Swift grammar are needed. Without either the result is
    // nullopt rather than an empty string, which would read as a text without faults.
    if (!hasTool(QStringLiteral("node"))
        || !QFile::exists(tools + QStringLiteral("/node_modules/tree-sitter-wasms/out/tree-sitter-swift.wasm")))
        return std::nullopt;
    // Deletes itself and the file when the function returns, by which time the script has
    // finished. If the directory could not be created, filePath() gives an empty name and opening
    // the file fails, so that case also ends in nullopt.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("main.swift")));
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    // A copy, because replace() changes the string in place and text is const.
    QString source = text;
    // "f(#name: Int)" becomes "f(name: Int)". The # must directly follow the parenthesis and the
    // word must end in a colon, so "(#selector(tap))" and a # before a later parameter stay as
    // they are. Each rewrite drops one character, which moves the rest of that line one column to
    // the left.
    file.write(source.replace(QRegularExpression(QStringLiteral("\\(#(\\w+):")), QStringLiteral("(\\1:")).toUtf8());
    // Flushes the buffered text to disk; node is another process and could otherwise read an
    // incomplete file.
    file.close();
    // The closing "true" makes the shell succeed whatever status the script returns, so that its
    // output is not discarded as that of a failed command. The two-argument arg() fills both
    // places in one pass, so a "%2" inside the tools path would not be replaced by mistake. The
    // single quotes keep paths with spaces whole.
    const QByteArray out = runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("node '%1/parse-check.js' swift '%2'; true")
                                                                                  .arg(tools, file.fileName())});
    // The optional holds a value even when the output is empty, so callers test has_value() first
    // and the text afterwards.
    return QString::fromUtf8(out);
}

} // namespace qmtest
