/*
 * Gives the shadow hooks their defaults and finds the class that writes a shadow's expression.
 * Hooks for declaring, setting and wrapping return an error marker, so a language that leaves one
 * out shows a visible string in its output. Inner shadows of text are different: the default is
 * empty text, which simply adds nothing.
 */
#include "codegen/core/QMCodeProcedural_Shadow.h"

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMShadow.h"

QMCodeIdentifiers QMCodeProcedural_Shadow::allIdentifierSuffixes() const
{
    return {QStringLiteral("Offset"), QStringLiteral("BlurRadius"), QStringLiteral("WithOffset")};
}

QString QMCodeProcedural_Shadow::declarationsOfShadow(QMShadow &, QMCodeProcedural &) const
{
    return QStringLiteral("!ShadowDeclarationsCodeGenError!");
}

QString QMCodeProcedural_Shadow::usagePrefixOfShadow(QMShadow &, QMCodeProcedural &) const
{
    return QStringLiteral("!UsagePrefixShadowCodeGenError!");
}

QString QMCodeProcedural_Shadow::setShadow(QMShadow &, QMVariable *, QMCodeProcedural &) const
{
    return QStringLiteral("!ShadowSetInFillCodeGenError!");
}

QString QMCodeProcedural_Shadow::usageSuffixOfShadow(QMShadow &, QMCodeProcedural &) const
{
    return QStringLiteral("!UsageSuffixShadowCodeGenError!");
}

QString QMCodeProcedural_Shadow::cleanUpOfShadow(QMShadow &, QMCodeProcedural &) const
{
    return QStringLiteral("!ShadowCleanUpCodeGenError!");
}

QString QMCodeProcedural_Shadow::usageOfShadowAsInnerShadowForGraphic(QMShadow &, QMVariable *, QMGraphic &,
                                                                      QMCodeProcedural &) const
{
    return QStringLiteral("!UsageAsInnerShadowCodeGenError!");
}

QString QMCodeProcedural_Shadow::usageOfShadowAsInnerShadowForTextInGraphic(QMShadow &, QMVariable *, QMGraphic &,
                                                                            QMCodeProcedural &) const
{
    return {};
}

QString QMCodeProcedural_Shadow::usageExpressionOfShadow(QMShadow &, QMVariable *, QMCodeProcedural &) const
{
    return QStringLiteral("!UsageExpressionOfShadowCodeGenError!");
}

QString QMCodeProcedural_Shadow::usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const
{
    // An item that is not a shadow gets the same marker as a language without the usage hook.
    auto *shadow = dynamic_cast<QMShadow *>(&item);
    if (!shadow)
        return QStringLiteral("!UsageExpressionOfShadowCodeGenError!");
    // The class registered for this shadow wins, and this object serves when there is none. The
    // null variable tells the hook that no variable is involved, so overrides have to accept it.
    const auto *cls = code.codeGenClassOfObject<QMCodeProcedural_Shadow>(shadow);
    return (cls ? cls : this)->usageExpressionOfShadow(*shadow, nullptr, code);
}
