/*
 * Holds the application's commands as rows of one static table and answers lookups by action, by
 * action and tag, and by title. The lookups hand out pointers into the table, which stay valid
 * because it is built once and not changed afterwards. toolbar() picks out the rows with a toolbar
 * place and sorts them, and toolbarButton() searches that result. perform() goes from an action
 * name to its row and calls the row's function with the document and the sender, so a row without
 * a function cannot be run from here.
 */
#include "document/QMCommandTable.h"

#include <algorithm>

#include "document/QMDocument.h"
#include "document/QMDocumentWindowSetUp.h"

namespace {

using Target = QMCommandTable::Target;
using Command = QMCommandTable::Command;

// Turns a member function of QMDocument into a plain function that fits DocumentAction. The member
// is a template argument, so each one gets its own function, whose address can sit in a row; a
// capturing lambda would not convert to a function pointer.
template <auto member>
void run(QMDocument &document, qm::ActionSender *sender)
{
    (document.*member)(sender);
}

// A separator still carries its menu's name, so that it can be placed in that menu at its position
// among the rows. Its title is an empty string and not null, because isSeparator reads the first
// character.
Command separatorIn(const char *menu)
{
    return {menu, "", "", 0, "", Target::Document, nullptr, "", 0};
}

// The targets, short so that a row keeps to a line or two.
constexpr Target A = Target::Application, W = Target::Window, V = Target::View, D = Target::Document;
// The symbol picker answers only the toolbar's symbol button and the items of its own tag.
constexpr int kSymbolTag = 11;

} // namespace

// The order of rows matters, as find and named return the first match. Rows that share an action
// also share a function, because perform looks up by action alone; a variant with a function of
// its own needs an action of its own. Document rows carry a function, the other targets nullptr.
// Tag and toolbar place are separate numbers: Polygon's button has tag 7, the tool, and place 6,
// its position. Toolbar places must stay distinct, or the order of the buttons sharing one would
// be unspecified.
const std::vector<Command> &QMCommandTable::commands()
{
    // Flip 0 across, 1 up and down; contract 0, expand 1; union 0, intersection 1, difference 2;
    // a guide 1 horizontal, 0 vertical; tools by the canvas view's tool numbers. Single keys
    // reach the canvas only: a focused text field takes its own typing first.
    static const std::vector<Command> table = {
        {"File", "New", "newDocument:", 0, "Standard:New", A, nullptr, "", 0},
        {"File", "Open…", "openDocument:", 0, "Standard:Open", A, nullptr, "", 0},
        {"File", "Import…", "importDocument:", 0, "Ctrl+Shift+I", W, nullptr, "", 0},
        separatorIn("File"),
        {"File", "Close", "performClose:", 0, "Standard:Close", W, nullptr, "", 0},
        {"File", "Save", "saveDocument:", 0, "Standard:Save", W, nullptr, "", 0},
        {"File", "Save As…", "saveDocumentAs:", 0, "Ctrl+Shift+S", W, nullptr, "", 0},
        {"File", "Revert to Saved", "revertDocumentToSaved:", 0, "", W, nullptr, "", 0},
        separatorIn("File"),
        {"File", "Export…", "openExportSheet:", 0, "Ctrl+E", W, nullptr, "", 0},
        {"File", "Export Again", "exportAgain:", 0, "Ctrl+Shift+E", W, nullptr, "", 0},
        separatorIn("File"),
        {"File", "Quit", "terminate:", 0, "Standard:Quit", A, nullptr, "", 0},

        {"Edit", "Undo", "undo:", 0, "Standard:Undo", W, nullptr, "", 0},
        {"Edit", "Redo", "redo:", 0, "Ctrl+Shift+Z", W, nullptr, "", 0},
        separatorIn("Edit"),
        {"Edit", "Cut", "cut:", 0, "Standard:Cut", D, &run<&QMDocument::cut>, "", 0},
        {"Edit", "Copy", "copy:", 0, "Standard:Copy", D, &run<&QMDocument::copy>, "", 0},
        {"Edit", "Paste", "paste:", 0, "Standard:Paste", D, &run<&QMDocument::paste>, "", 0},
        {"Edit", "Duplicate", "duplicate:", 0, "Ctrl+D", D, &run<&QMDocument::duplicate>, "", 0},
        {"Edit", "Delete", "delete:", 0, "", D, &run<&QMDocument::delete_>, "", 0},
        {"Edit", "Select All", "selectAll:", 0, "Standard:SelectAll", D, &run<&QMDocument::selectAll>, "", 0},

        {"Object", "Group", "group:", 0, "Ctrl+G", D, &run<&QMDocument::group>, "group", 12},
        {"Object", "Ungroup", "ungroup:", 0, "Ctrl+Shift+G", D, &run<&QMDocument::ungroup>, "ungroup", 13},
        separatorIn("Object"),
        {"Object", "Bring to Front", "bringToFront:", 0, "Ctrl+Shift+]", D, &run<&QMDocument::bringToFront>, "toFront", 10},
        {"Object", "Bring Forward", "bringForward:", 0, "Ctrl+]", D, &run<&QMDocument::bringForward>, "", 0},
        {"Object", "Send Backward", "sendBackward:", 0, "Ctrl+[", D, &run<&QMDocument::sendBackward>, "", 0},
        {"Object", "Send to Back", "sendToBack:", 0, "Ctrl+Shift+[", D, &run<&QMDocument::sendToBack>, "toBack", 11},
        separatorIn("Object"),
        {"Object", "Convert to Bezier", "convertSelectionToBezier:", 0, "Ctrl+Shift+B", D,
         &run<&QMDocument::convertSelectionToBezier>, "", 0},
        {"Object", "Convert Stroke to Bezier", "convertSelectionStrokeToBezier:", 0, "", D,
         &run<&QMDocument::convertSelectionStrokeToBezier>, "", 0},
        {"Object", "Convert Text to Bezier", "convertSelectionTextToBezier:", 0, "", D,
         &run<&QMDocument::convertSelectionTextToBezier>, "", 0},
        {"Object", "Sharpen", "sharpen:", 0, "", D, &run<&QMDocument::sharpen>, "", 0},
        separatorIn("Object"),
        {"Object", "Union", "booleanOperation:", 0, "Ctrl+Alt+U", D, &run<&QMDocument::booleanOperation>, "union", 14},
        {"Object", "Intersection", "booleanOperation:", 1, "Ctrl+Alt+I", D, &run<&QMDocument::booleanOperation>,
         "intersection", 15},
        {"Object", "Difference", "booleanOperation:", 2, "Ctrl+Alt+D", D, &run<&QMDocument::booleanOperation>,
         "difference", 16},
        separatorIn("Object"),
        {"Object", "Flip Horizontally", "flip:", 0, "Shift+H", D, &run<&QMDocument::flip>, "flipH", 17},
        {"Object", "Flip Vertically", "flip:", 1, "Shift+V", D, &run<&QMDocument::flip>, "flipV", 18},
        {"Object", "Contract", "insetOrExpand:", 0, "Ctrl+Alt+-", D, &run<&QMDocument::insetOrExpand>, "contract", 19},
        {"Object", "Expand", "insetOrExpand:", 1, "Ctrl+Alt+=", D, &run<&QMDocument::insetOrExpand>, "expand", 20},
        separatorIn("Object"),
        {"Object", "Add Symbol", "addSymbol:", kSymbolTag, "", D, &run<&QMDocument::addSymbol>, "", 0},

        {"Tools", "Select", "insertShape:", 0, "V", V, nullptr, "", 0},
        {"Tools", "Rectangle", "insertShape:", 1, "R", V, nullptr, "", 0},
        {"Tools", "Rounded Rectangle", "insertShape:", 2, "U", V, nullptr, "", 0},
        {"Tools", "Oval", "insertShape:", 3, "E", V, nullptr, "", 0},
        {"Tools", "Text", "insertShape:", 4, "T", V, nullptr, "", 0},
        {"Tools", "Bezier", "insertShape:", 5, "P", V, nullptr, "", 0},
        {"Tools", "Edit Points", "insertShape:", 6, "A", V, nullptr, "", 0},
        {"Tools", "Polygon", "insertShape:", 7, "Y", V, nullptr, "", 0},
        {"Tools", "Star", "insertShape:", 8, "S", V, nullptr, "", 0},
        {"Tools", "Frame", "insertShape:", 9, "F", V, nullptr, "", 0},

        {"Arrange", "Align Left Edges", "alignToLeft:", 0, "", D, &run<&QMDocument::alignToLeft>, "", 0},
        {"Arrange", "Align Horizontal Centers", "alignToCenterHorizontally:", 0, "", D,
         &run<&QMDocument::alignToCenterHorizontally>, "", 0},
        {"Arrange", "Align Right Edges", "alignToRight:", 0, "", D, &run<&QMDocument::alignToRight>, "", 0},
        {"Arrange", "Align Top Edges", "alignToTop:", 0, "", D, &run<&QMDocument::alignToTop>, "", 0},
        {"Arrange", "Align Vertical Centers", "alignToCenterVertically:", 0, "", D,
         &run<&QMDocument::alignToCenterVertically>, "", 0},
        {"Arrange", "Align Bottom Edges", "alignToBottom:", 0, "", D, &run<&QMDocument::alignToBottom>, "", 0},
        separatorIn("Arrange"),
        {"Arrange", "Distribute Horizontally", "distributeHorizontally:", 0, "", D,
         &run<&QMDocument::distributeHorizontally>, "", 0},
        {"Arrange", "Distribute Vertically", "distributeVertically:", 0, "", D, &run<&QMDocument::distributeVertically>,
         "", 0},
        separatorIn("Arrange"),
        {"Arrange/Canvas", "New", "addNewCanvas:", 1, "", D, &run<&QMDocument::addNewCanvas>, "", 0},

        {"View", "Zoom In", "zoomIn:", 0, "Ctrl+=", V, nullptr, "", 0},
        {"View", "Zoom Out", "zoomOut:", 0, "Ctrl+-", V, nullptr, "", 0},
        {"View", "Actual Size", "zoomActual:", 0, "Ctrl+1", V, nullptr, "", 0},
        {"View", "Zoom to Fit", "zoomToFitDesk:", 0, "Ctrl+0", V, nullptr, "", 0},
        separatorIn("View"),
        {"View", "Show Grid", "toggleGrid:", 0, "Ctrl+'", D, &QMDocumentWindowSetUp::toggleGrid, "", 0},
        {"View", "Outlines Only", "toggleDrawOutlinesOnly:", 0, "", D, &QMDocumentWindowSetUp::toggleDrawOutlinesOnly,
         "", 0},
        {"View", "Use Pixel Grid", "toggleUsePixelGrid:", 0, "", D, &QMDocumentWindowSetUp::toggleUsePixelGrid, "", 0},
        {"View", "Use Guides", "toggleUseGuides:", 0, "", D, &QMDocumentWindowSetUp::toggleUseGuides, "", 0},
        {"View", "Show Custom Guides", "toggleCustomGuides:", 0, "", D, &QMDocumentWindowSetUp::toggleCustomGuides, "",
         0},
        {"View", "Add Horizontal Guide", "addCustomLineGuide:", 1, "Ctrl+Alt+H", V, nullptr, "", 0},
        {"View", "Add Vertical Guide", "addCustomLineGuide:", 0, "Ctrl+Alt+V", V, nullptr, "", 0},
        {"View", "Show Contour Orientation", "toggleShowContourOrientation:", 0, "", D,
         &QMDocumentWindowSetUp::toggleShowContourOrientation, "", 0},
        {"View", "Show Variables", "toggleVariables:", 0, "", D, &QMDocumentWindowSetUp::toggleVariables, "", 0},
        {"View", "Display Mode", "toggleDisplayMode:", 0, "", D, &run<&QMDocument::toggleDisplayMode>, "", 0},
        separatorIn("View"),
        {"View", "Show Code", "toggleDocumentCodePart:", 0, "Ctrl+Alt+C", D, &run<&QMDocument::toggleDocumentCodePart>,
         "", 0},
        {"View", "Show Library", "toggleDocumentLibraryPart:", 0, "Ctrl+Alt+L", D,
         &run<&QMDocument::toggleDocumentLibraryPart>, "", 0},
        {"View", "Show Preview", "togglePreviewWindow:", 0, "", A, nullptr, "", 0},
        separatorIn("View"),
        {"View", "Default Size", "changeToDefaultSize:", 0, "", W, nullptr, "", 0},

        {"Help", "Documentation", "showDocumentation:", 0, "", A, nullptr, "", 0},
        {"Help", "Examples", "showExamples:", 0, "", A, nullptr, "", 0},
        {"Help", "Videos", "showVideos:", 0, "", A, nullptr, "", 0},
        {"Help", "About Quillmark", "showAboutPanel:", 0, "", A, nullptr, "", 0},

        // The toolbar's own: its tool buttons choose the tool through the document, and the
        // symbol button pops its picker up under itself, so it carries its key itself.
        {"", "Rectangle", "changeTool:", 1, "R", D, &run<&QMDocument::changeTool>, "rect", 1},
        {"", "Rounded Rectangle", "changeTool:", 2, "U", D, &run<&QMDocument::changeTool>, "roundedrect", 2},
        {"", "Oval", "changeTool:", 3, "E", D, &run<&QMDocument::changeTool>, "circle", 3},
        {"", "Text", "changeTool:", 4, "T", D, &run<&QMDocument::changeTool>, "text", 4},
        {"", "Bezier", "changeTool:", 5, "P", D, &run<&QMDocument::changeTool>, "bezier", 5},
        {"", "Polygon", "changeTool:", 7, "Y", D, &run<&QMDocument::changeTool>, "polygon", 6},
        {"", "Star", "changeTool:", 8, "S", D, &run<&QMDocument::changeTool>, "star", 7},
        {"", "Frame", "changeTool:", 9, "F", D, &run<&QMDocument::changeTool>, "frame", 8},
        {"", "Add Symbol", "addSymbol:", kSymbolTag, "K", D, &run<&QMDocument::addSymbol>, "symbol", 9},

        // Sent by the symbol picker's items and the canvas view's menus, never a menu of the bar.
        {"", "Symbol", "didSelectSymbol:", 0, "", D, &run<&QMDocument::didSelectSymbol>, "", 0},
        {"", "Order", "changeOrder:", 0, "", D, &run<&QMDocument::changeOrder>, "", 0},
    };
    // Handed out by reference, so that the pointers taken by the lookups refer to this one table
    // and not to a copy.
    return table;
}

qm::MenuItem::Ptr Command::makeItem() const
{
    // Titles are read as UTF-8 because some contain an ellipsis character; actions are plain
    // ASCII, for which Latin-1 gives the same text. The tag goes along, so that a receiver can
    // tell variants apart.
    return qm::MenuItem::make(QString::fromUtf8(title), QString::fromLatin1(action), tag);
}

// The comparison is case-sensitive and includes the trailing colon. For booleanOperation: the
// result is Union, the first of three rows; reaching another variant takes the overload with a
// tag.
const Command *QMCommandTable::find(const QString &action)
{
    for (const Command &command : commands())
        if (!command.isSeparator() && action == QLatin1String(command.action))
            return &command;
    return nullptr;
}

const Command *QMCommandTable::find(const QString &action, int tag)
{
    // Both must agree: booleanOperation: with tag 2 gives Difference, while changeTool: with tag 6
    // gives null, since no toolbar button chooses the edit tool. Where two rows agree on both, as
    // the two addSymbol: rows do, the first in the table wins, here the one in the Object menu.
    for (const Command &command : commands())
        if (!command.isSeparator() && command.tag == tag && action == QLatin1String(command.action))
            return &command;
    return nullptr;
}

const Command *QMCommandTable::named(const QString &title)
{
    // Rows without a menu are skipped, so Rectangle finds the Tools entry and not the toolbar
    // button. Titles are not unique among menus: New finds the File entry, as the one in
    // Arrange/Canvas comes later.
    for (const Command &command : commands())
        if (*command.menu && title == QString::fromUtf8(command.title))
            return &command;
    return nullptr;
}

const Command *QMCommandTable::toolbarButton(const QString &title)
{
    // Searching the toolbar's own list keeps menu rows of the same title out: Rectangle gives the
    // changeTool: button, and Add Symbol the row with place 9, not the Object menu's. A command
    // such as Group has one row for both menu and toolbar, so named finds the same row.
    for (const Command *command : toolbar())
        if (title == QString::fromUtf8(command->title))
            return command;
    return nullptr;
}

std::vector<const Command *> QMCommandTable::toolbar()
{
    std::vector<const Command *> buttons;
    for (const Command &command : commands())
        if (command.toolbarPlace)
            buttons.push_back(&command);
    // Table order is not toolbar order: Group, with place 12, stands in the table before the
    // Rectangle button, with place 1. The sort is not stable, which does not matter while the
    // places 1 to 20 are each used once.
    std::sort(buttons.begin(), buttons.end(),
              [](const Command *a, const Command *b) { return a->toolbarPlace < b->toolbarPlace; });
    return buttons;
}

// True means that the row's function was called, not that the document changed. An unknown action
// and one meant for the application, window or view both give false, so a caller can pass the
// action on to another receiver.
bool QMCommandTable::perform(QMDocument &document, const QString &action, qm::ActionSender *sender)
{
    // The tag of the row found here is not used: for flip: this is always the row with tag 0, and
    // the sender is what tells the function which variant was meant.
    const Command *command = find(action);
    if (!command || !command->perform)
        return false;
    command->perform(document, sender);
    return true;
}
