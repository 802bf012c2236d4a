#pragma once

#include <vector>

#include <QString>
#include <QStringList>

class QMCodeProcedural;
class QMVariable;

// The expression texts of the Swift and C# variable classes, one table with a column per
// language.
namespace QMCodeExpressionTexts {

enum class Language { OSXSwift, IOSSwift, CSharp };

QString typeOfValueType(Language language, int type);
QString equality(const QString &left, const QString &right, int type, bool negate);
QString concatenationWithNumber(Language language, const QString &string, const QString &number);
QString constant(Language language, const QString &name, QMCodeProcedural &code);
QString function(Language language, const QString &name, const QStringList &arguments,
                 const std::vector<int> &priorities, QMCodeProcedural &code);
QString globalFunction(Language language, QMVariable &variable, const QString &name, const QString &body,
                       QMCodeProcedural &code);

} // namespace QMCodeExpressionTexts
