#pragma once

#include <QString>
#include <QStringList>

#include "platform/AffineTransform.h"
#include "platform/Shadow.h"

// The texts of traces and layer descriptions. Numbers are "%g" without locale, −0 as "0".
QString QMPDFDescribeNumber(double value);
QString QMPDFDescribeHex(quint64 value);
QString QMPDFDescribeAngle(double radians);
QString QMPDFDescribePair(const QString &first, const QString &second, const QString &unit);
QString QMPDFDescribePoint(double x, double y);
QString QMPDFDescribeSize(double width, double height);
QString QMPDFDescribeScale(double sx, double sy);
QString QMPDFDescribeRect(const qm::Rect &rect);
// Rotation, scale and translation of the transform's decomposition.
QString QMPDFDescribeTransform(const qm::AffineTransform &transform);
QString QMPDFDescribeMatrix(const qm::AffineTransform &transform);
QString QMPDFDescribeQuoted(const QString &text);
// The encoding's name and " encoding"; "[invalid encoding]" for a name no decoder knows.
QString QMPDFDescribeEncoding(const QByteArray &name);
QString QMPDFDescribeShadow(const qm::Shadow &shadow);
QString QMPDFJoinStrings(const QStringList &strings, const QString &separator);
