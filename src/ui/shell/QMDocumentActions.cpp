#include "ui/shell/QMDocumentActions.h"

#include <unordered_map>

#include "document/QMDocument.h"
#include "document/QMDocumentWindowSetUp.h"

namespace {

using DocumentAction = void (QMDocument::*)(qm::ActionSender *);

const std::unordered_map<QString, DocumentAction> &documentActionTable()
{
    static const std::unordered_map<QString, DocumentAction> table = {
        {QStringLiteral("addNewCanvas:"), &QMDocument::addNewCanvas},
        {QStringLiteral("group:"), &QMDocument::group},
        {QStringLiteral("ungroup:"), &QMDocument::ungroup},
        {QStringLiteral("bringToFront:"), &QMDocument::bringToFront},
        {QStringLiteral("sendToBack:"), &QMDocument::sendToBack},
        {QStringLiteral("bringForward:"), &QMDocument::bringForward},
        {QStringLiteral("sendBackward:"), &QMDocument::sendBackward},
        {QStringLiteral("changeOrder:"), &QMDocument::changeOrder},
        {QStringLiteral("insetOrExpand:"), &QMDocument::insetOrExpand},
        {QStringLiteral("flip:"), &QMDocument::flip},
        {QStringLiteral("sharpen:"), &QMDocument::sharpen},
        {QStringLiteral("selectAll:"), &QMDocument::selectAll},
        {QStringLiteral("distributeHorizontally:"), &QMDocument::distributeHorizontally},
        {QStringLiteral("distributeVertically:"), &QMDocument::distributeVertically},
        {QStringLiteral("alignToTop:"), &QMDocument::alignToTop},
        {QStringLiteral("alignToCenterVertically:"), &QMDocument::alignToCenterVertically},
        {QStringLiteral("alignToBottom:"), &QMDocument::alignToBottom},
        {QStringLiteral("alignToLeft:"), &QMDocument::alignToLeft},
        {QStringLiteral("alignToCenterHorizontally:"), &QMDocument::alignToCenterHorizontally},
        {QStringLiteral("alignToRight:"), &QMDocument::alignToRight},
        {QStringLiteral("convertSelectionToBezier:"), &QMDocument::convertSelectionToBezier},
        {QStringLiteral("convertSelectionStrokeToBezier:"), &QMDocument::convertSelectionStrokeToBezier},
        {QStringLiteral("convertSelectionTextToBezier:"), &QMDocument::convertSelectionTextToBezier},
        {QStringLiteral("booleanOperation:"), &QMDocument::booleanOperation},
        {QStringLiteral("delete:"), &QMDocument::delete_},
        {QStringLiteral("addSymbol:"), &QMDocument::addSymbol},
        {QStringLiteral("didSelectSymbol:"), &QMDocument::didSelectSymbol},
        {QStringLiteral("changeTool:"), &QMDocument::changeTool},
        {QStringLiteral("toggleDisplayMode:"), &QMDocument::toggleDisplayMode},
        {QStringLiteral("toggleDocumentCodePart:"), &QMDocument::toggleDocumentCodePart},
        {QStringLiteral("toggleDocumentLibraryPart:"), &QMDocument::toggleDocumentLibraryPart},
    };
    return table;
}

using WindowSetUpAction = void (*)(QMDocument &, qm::ActionSender *);

const std::unordered_map<QString, WindowSetUpAction> &viewToggleTable()
{
    static const std::unordered_map<QString, WindowSetUpAction> table = {
        {QStringLiteral("toggleGrid:"), &QMDocumentWindowSetUp::toggleGrid},
        {QStringLiteral("toggleDrawOutlinesOnly:"), &QMDocumentWindowSetUp::toggleDrawOutlinesOnly},
        {QStringLiteral("toggleUsePixelGrid:"), &QMDocumentWindowSetUp::toggleUsePixelGrid},
        {QStringLiteral("toggleUseGuides:"), &QMDocumentWindowSetUp::toggleUseGuides},
        {QStringLiteral("toggleCustomGuides:"), &QMDocumentWindowSetUp::toggleCustomGuides},
        {QStringLiteral("toggleShowContourOrientation:"), &QMDocumentWindowSetUp::toggleShowContourOrientation},
        {QStringLiteral("toggleVariables:"), &QMDocumentWindowSetUp::toggleVariables},
    };
    return table;
}

} // namespace

bool QMDocumentActions::handles(const QString &action)
{
    return documentActionTable().count(action) != 0 || viewToggleTable().count(action) != 0 || action == QLatin1String("copy:")
           || action == QLatin1String("cut:") || action == QLatin1String("paste:")
           || action == QLatin1String("duplicate:");
}

bool QMDocumentActions::perform(QMDocument &document, const QString &action, qm::ActionSender *sender)
{
    // The pasteboard commands take a defaulted sender, so no member pointer of the table's type.
    if (action == QLatin1String("copy:"))
        document.copy(sender);
    else if (action == QLatin1String("cut:"))
        document.cut(sender);
    else if (action == QLatin1String("paste:"))
        document.paste(sender);
    else if (action == QLatin1String("duplicate:"))
        document.duplicate(sender);
    else if (const auto found = documentActionTable().find(action); found != documentActionTable().end())
        (document.*(found->second))(sender);
    else if (const auto toggle = viewToggleTable().find(action); toggle != viewToggleTable().end())
        toggle->second(document, sender);
    else
        return false;
    return true;
}
