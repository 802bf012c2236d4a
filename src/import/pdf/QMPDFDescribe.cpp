#include "import/pdf/QMPDFDescribe.h"

#include <QStringDecoder>

#include "import/pdf/QMPDFColor.h"
#include "import/shapes/ImportNumerics.h"
#include "platform/NumberFormatter.h"

QString QMPDFDescribeNumber(double value)
{
    if (value == 0)
        value = 0; // −0 becomes +0
    return qm::NumberFormatter::qformat("%g", value);
}

QString QMPDFDescribeHex(quint64 value)
{
    return QStringLiteral("<%1>").arg(value, 0, 16);
}

QString QMPDFDescribeAngle(double radians)
{
    return QMPDFDescribeNumber(radians / 3.141592653589793 * 180) + QStringLiteral("°");
}

QString QMPDFDescribePair(const QString &first, const QString &second, const QString &unit)
{
    return QStringLiteral("{") + first + unit + QStringLiteral(", ") + second + unit + QStringLiteral("}");
}

QString QMPDFDescribePoint(double x, double y)
{
    return QMPDFDescribePair(QMPDFDescribeNumber(x), QMPDFDescribeNumber(y), QString());
}

QString QMPDFDescribeSize(double width, double height)
{
    return QMPDFDescribePoint(width, height);
}

QString QMPDFDescribeScale(double sx, double sy)
{
    return QMPDFDescribePair(QMPDFDescribeNumber(sx), QMPDFDescribeNumber(sy), QStringLiteral("×"));
}

QString QMPDFDescribeRect(const qm::Rect &rect)
{
    return QStringLiteral("{") + QMPDFDescribePoint(rect.origin.x, rect.origin.y) + QStringLiteral(", ") +
           QMPDFDescribeSize(rect.size.width, rect.size.height) + QStringLiteral("}");
}

QString QMPDFDescribeTransform(const qm::AffineTransform &transform)
{
    qm::Size scale = QMTransformScale(transform);
    qm::Point translation = QMTransformTranslation(transform);
    return QMPDFDescribeAngle(QMTransformRotation(transform)) + QLatin1Char(' ') +
           QMPDFDescribeScale(scale.width, scale.height) + QLatin1Char(' ') +
           QMPDFDescribePoint(translation.x, translation.y);
}

QString QMPDFDescribeMatrix(const qm::AffineTransform &t)
{
    return QStringList{QMPDFDescribeNumber(t.a), QMPDFDescribeNumber(t.b), QMPDFDescribeNumber(t.c),
                       QMPDFDescribeNumber(t.d), QMPDFDescribePoint(t.tx, t.ty)}
        .join(QLatin1Char(' '));
}

QString QMPDFDescribeQuoted(const QString &text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

QString QMPDFDescribeShadow(const qm::Shadow &shadow)
{
    QString name = shadow.hasColor ? QMNaturalColorName(shadow.color) : QStringLiteral("clear");
    double alpha = shadow.hasColor ? shadow.color.alpha : 0;
    return name + QStringLiteral(", ") + QMPDFDescribeNumber(alpha) + QStringLiteral(" opacity, ") +
           QMPDFDescribeSize(shadow.offset.width, shadow.offset.height) + QStringLiteral(", blur ") +
           QMPDFDescribeNumber(shadow.blurRadius);
}

QString QMPDFJoinStrings(const QStringList &strings, const QString &separator)
{
    return strings.join(separator);
}

QString QMPDFDescribeEncoding(const QByteArray &name)
{
    if (name.isEmpty() || !QStringDecoder(name.constData()).isValid())
        return QStringLiteral("[invalid encoding]");
    return QString::fromLatin1(name) + QStringLiteral(" encoding");
}
