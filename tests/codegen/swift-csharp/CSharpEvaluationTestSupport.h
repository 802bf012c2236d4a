/*
 * Finds out what generated C# expressions evaluate to by compiling and running them with Mono.
 * Each expression becomes a WriteLine statement in the body of Main, the stubs for nfloat and
 * NMath go in front, mcs builds the program in a temporary directory and mono runs it. The printed
 * lines are then read back as doubles in the order of the expressions. A failed build or run gives
 * null output and so an empty vector, which callers should rule out by its size before indexing.
 */
#pragma once

#include <cmath>
#include <vector>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "common/ExternalTool.h"

namespace qmtest {

// The members of the Xamarin bindings that generated expressions call, with the types and
// conversions the platform publishes: nfloat converts implicitly from float and integers,
// explicitly from double, and NMath takes and gives nfloat.
inline const char *csharpStubSource()
{
    // The conversions are what makes a missing cast show: "nfloat x = 1.5f" and "nfloat x = 2"
    // compile, "nfloat x = 1.5" does not. For an nfloat n, n * 2 stays nfloat, but n * 2.0 becomes
    // double arithmetic, because 2.0 has no implicit way to nfloat, and needs a cast to be stored
    // as nfloat again. Round follows Math.Round, which takes halves to the even neighbour: 2.5
    // gives 2 and 3.5 gives 4.
    return R"cs(
using System;
public struct nfloat {
    readonly double v;
    public nfloat(double value) { v = value; }
    public static readonly nfloat MaxValue = new nfloat(double.MaxValue);
    public static implicit operator nfloat(float value) { return new nfloat(value); }
    public static implicit operator nfloat(int value) { return new nfloat(value); }
    public static explicit operator nfloat(double value) { return new nfloat(value); }
    public static implicit operator double(nfloat value) { return value.v; }
    public static explicit operator float(nfloat value) { return (float)value.v; }
    public static nfloat operator +(nfloat a, nfloat b) { return new nfloat(a.v + b.v); }
    public static nfloat operator -(nfloat a, nfloat b) { return new nfloat(a.v - b.v); }
    public static nfloat operator *(nfloat a, nfloat b) { return new nfloat(a.v * b.v); }
    public static nfloat operator /(nfloat a, nfloat b) { return new nfloat(a.v / b.v); }
    public static nfloat operator %(nfloat a, nfloat b) { return new nfloat(a.v % b.v); }
    public static nfloat operator -(nfloat a) { return new nfloat(-a.v); }
    public static bool operator ==(nfloat a, nfloat b) { return a.v == b.v; }
    public static bool operator !=(nfloat a, nfloat b) { return a.v != b.v; }
    public static bool operator <(nfloat a, nfloat b) { return a.v < b.v; }
    public static bool operator >(nfloat a, nfloat b) { return a.v > b.v; }
    public static bool operator <=(nfloat a, nfloat b) { return a.v <= b.v; }
    public static bool operator >=(nfloat a, nfloat b) { return a.v >= b.v; }
    public override bool Equals(object o) { return o is nfloat && ((nfloat)o).v == v; }
    public override int GetHashCode() { return v.GetHashCode(); }
}
public static class NMath {
    public static readonly nfloat PI = (nfloat)Math.PI;
    public static nfloat Min(nfloat a, nfloat b) { return (nfloat)Math.Min((double)a, (double)b); }
    public static nfloat Max(nfloat a, nfloat b) { return (nfloat)Math.Max((double)a, (double)b); }
    public static nfloat Floor(nfloat a) { return (nfloat)Math.Floor((double)a); }
    public static nfloat Ceiling(nfloat a) { return (nfloat)Math.Ceiling((double)a); }
    public static nfloat Round(nfloat a) { return (nfloat)Math.Round((double)a); }
    public static nfloat Sin(nfloat a) { return (nfloat)Math.Sin((double)a); }
    public static nfloat Cos(nfloat a) { return (nfloat)Math.Cos((double)a); }
    public static nfloat Tan(nfloat a) { return (nfloat)Math.Tan((double)a); }
    public static nfloat Asin(nfloat a) { return (nfloat)Math.Asin((double)a); }
    public static nfloat Acos(nfloat a) { return (nfloat)Math.Acos((double)a); }
    public static nfloat Atan2(nfloat a, nfloat b) { return (nfloat)Math.Atan2((double)a, (double)b); }
    public static nfloat Sqrt(nfloat a) { return (nfloat)Math.Sqrt((double)a); }
    public static nfloat Abs(nfloat a) { return (nfloat)Math.Abs((double)a); }
}
)cs";
}

// Compiles the statements as the body of Main, after the stubs, with mcs and runs them with
// mono: their standard output, or null when a tool is missing or the program fails.
inline QByteArray outputOfCSharpMain(const QString &body, QString *errors = nullptr)
{
    QTemporaryDir dir;
    // Checked before anything is written. A missing tool returns null and leaves errors untouched,
    // so null with no message can mean that the test should be skipped.
    if (!dir.isValid() || !hasTool(QStringLiteral("mcs")) || !hasTool(QStringLiteral("mono")))
        return {};
    // The stubs must come first, since their "using System;" has to precede every type
    // declaration. It also lets the body write Math or Console unqualified.
    QString source = QString::fromLatin1(csharpStubSource());
    // The body lands inside a method, so it may hold statements and local variables but no type
    // declarations.
    source += QStringLiteral("public static class Check {\n    public static void Main() {\n");
    source += body;
    source += QStringLiteral("    }\n}\n");
    QFile file(dir.filePath(QStringLiteral("Check.cs")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(source.toUtf8());
    // Writes out the buffer before mcs, a separate process, opens the file.
    file.close();
    const QString program = dir.filePath(QStringLiteral("Check.exe"));
    // mcs reports its errors on standard output.
    const QByteArray built = runTool(QStringLiteral("mcs"),
                                     {QStringLiteral("-nologo"), QStringLiteral("-out:") + program, file.fileName()}, {},
                                     errors);
    // Tests for null, not for empty: a successful build normally prints nothing, and that must not
    // count as failure.
    if (built.isNull()) {
        // Builds a second time just for the messages, which went to standard output and were lost
        // with the failed run. "|| true" makes the shell succeed so that runTool hands the text
        // over, and /dev/null takes any program produced.
        if (errors)
            *errors += QString::fromUtf8(runTool(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                 QStringLiteral("mcs -nologo -out:/dev/null '%1' || true").arg(file.fileName())}));
        return {};
    }
    return runTool(QStringLiteral("mono"), {program}, {}, errors);
}

// Prints each expression as a double after the prelude's statements.
inline std::vector<double> valuesOfCSharpExpressions(const QString &prelude, const QStringList &expressions,
                                                     QString *errors = nullptr)
{
    // The prelude goes into the same Main, so the expressions can use the variables it declares.
    // It should print nothing itself, as every line of output is read as a value.
    QString body = prelude;
    // The inner parentheses make the cast cover the whole expression; without them "a + b" would
    // cast only a. "R" prints enough digits to read back the same double, 0.1 + 0.2 as
    // 0.30000000000000004, and the invariant culture keeps the decimal point a point in every
    // locale.
    for (const QString &expression : expressions)
        body += QStringLiteral("        Console.WriteLine(((double)(%1)).ToString(\"R\", "
                               "System.Globalization.CultureInfo.InvariantCulture));\n")
                    .arg(expression);
    const QByteArray out = outputOfCSharpMain(body, errors);
    std::vector<double> values;
    // The newline after the last value leaves an empty piece, which is skipped below; null output
    // likewise yields no values.
    for (const QByteArray &line : out.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed == "NaN")
            values.push_back(std::nan(""));
        else if (trimmed.contains("Infinity"))
            values.push_back(trimmed.startsWith('-') ? -INFINITY : INFINITY);
        else
            values.push_back(QString::fromLatin1(trimmed).toDouble());
    }
    return values;
}

} // namespace qmtest
