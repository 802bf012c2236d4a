/*
 * Builds the menu bar as a tree of plain items and answers which key belongs to a command. Items
 * hold a title, an action string and sometimes a tag; nothing here runs a command or stores a key
 * in an item. Keys are looked up separately by action and tag, so the strings and tags in the menu
 * must match those in the key tables exactly. The same lookup takes a bare action and tag, which
 * lets a control outside the menus find its key and put it in its tooltip.
 */
#include "ui/shell/QMMainInterface.h"

#include <initializer_list>
#include <iterator>
#include <utility>

#include "ui/shell/QMMenuBridge.h"

namespace {

using ItemSpec = std::pair<const char *, const char *>; // title, action ("" for a separator)

// Turns a table of title and action pairs into one titled submenu, keeping the order of the table.
// Items made here are given no tag, so a command that needs one is added through taggedItem or
// patched afterwards.
qm::MenuItem::Ptr makeMainMenuSection(const char *title, std::initializer_list<ItemSpec> items)
{
    auto menu = qm::MenuItem::make(QString::fromUtf8(title));
    for (const auto &[itemTitle, action] : items) {
        // Only the title is tested, so an entry with an empty title becomes a separator whatever
        // its action says.
        if (!*itemTitle) {
            menu->addSubmenuItem(qm::MenuItem::separator());
            continue;
        }
        // Titles are read as UTF-8 because some contain an ellipsis character, as in "Open…",
        // which Latin-1 decoding would garble. The actions are plain ASCII.
        menu->addSubmenuItem(qm::MenuItem::make(QString::fromUtf8(itemTitle), QString::fromLatin1(action)));
    }
    return menu;
}

// Makes an item whose action is shared by several items, with the tag telling them apart: "flip:"
// with 0 is horizontal and with 1 vertical.
qm::MenuItem::Ptr taggedItem(const char *title, const char *action, int tag)
{
    return qm::MenuItem::make(QString::fromUtf8(title), QString::fromLatin1(action), tag);
}

} // namespace

// Every call builds a new tree, so changing the items of one result does not affect another. The
// order of the addSubmenuItem calls is the order of the menus in the bar.
qm::MenuItem::Ptr QMMainInterface::makeMainMenu()
{
    auto bar = qm::MenuItem::make(QStringLiteral("Main Menu"));
    bar->addSubmenuItem(makeMainMenuSection("File", {{"New", "newDocument:"},
                                                     {"Open…", "openDocument:"},
                                                     {"Import…", "importDocument:"},
                                                     {"", ""},
                                                     {"Close", "performClose:"},
                                                     {"Save", "saveDocument:"},
                                                     {"Save As…", "saveDocumentAs:"},
                                                     {"Revert to Saved", "revertDocumentToSaved:"},
                                                     {"", ""},
                                                     {"Export…", "openExportSheet:"},
                                                     {"Export Again", "exportAgain:"},
                                                     {"", ""},
                                                     {"Quit", "terminate:"}}));
    // "delete:" has no entry in the key tables, so shortcutForItem answers with an empty sequence
    // for Delete.
    bar->addSubmenuItem(makeMainMenuSection("Edit", {{"Undo", "undo:"},
                                                     {"Redo", "redo:"},
                                                     {"", ""},
                                                     {"Cut", "cut:"},
                                                     {"Copy", "copy:"},
                                                     {"Paste", "paste:"},
                                                     {"Duplicate", "duplicate:"},
                                                     {"Delete", "delete:"},
                                                     {"Select All", "selectAll:"}}));
    // The table ends with a separator because the tagged items added below continue this same
    // menu.
    auto object = makeMainMenuSection("Object", {{"Group", "group:"},
                                                 {"Ungroup", "ungroup:"},
                                                 {"", ""},
                                                 {"Bring to Front", "bringToFront:"},
                                                 {"Bring Forward", "bringForward:"},
                                                 {"Send Backward", "sendBackward:"},
                                                 {"Send to Back", "sendToBack:"},
                                                 {"", ""},
                                                 {"Convert to Bezier", "convertSelectionToBezier:"},
                                                 {"Convert Stroke to Bezier", "convertSelectionStrokeToBezier:"},
                                                 {"Convert Text to Bezier", "convertSelectionTextToBezier:"},
                                                 {"Sharpen", "sharpen:"},
                                                 {"", ""}});
    // These tags have to agree with taggedKeys in shortcutForAction. Difference carries 2, for
    // example, and so finds Ctrl+Alt+D; giving it another tag would lose the key or hand it that
    // of another operation. "addSymbol:" is in neither table and gets no key.
    for (auto item : {taggedItem("Union", "booleanOperation:", 0), taggedItem("Intersection", "booleanOperation:", 1),
                      taggedItem("Difference", "booleanOperation:", 2), qm::MenuItem::separator(),
                      taggedItem("Flip Horizontally", "flip:", 0), taggedItem("Flip Vertically", "flip:", 1),
                      taggedItem("Contract", "insetOrExpand:", 0), taggedItem("Expand", "insetOrExpand:", 1),
                      qm::MenuItem::separator(), taggedItem("Add Symbol", "addSymbol:", 11)})
        object->addSubmenuItem(item);
    bar->addSubmenuItem(object);
    auto tools = qm::MenuItem::make(QStringLiteral("Tools"));
    // Tags count up from 0 in the order of the titles, and shortcutForAction uses them as an index
    // into toolKeys. Polygon is the eighth title, so it gets tag 7 and the key Y. Inserting or
    // moving a title here without the same change in toolKeys would shift the keys of the tools
    // after it.
    int tag = 0;
    for (const char *title : {"Select", "Rectangle", "Rounded Rectangle", "Oval", "Text", "Bezier", "Edit Points",
                              "Polygon", "Star", "Frame"})
        tools->addSubmenuItem(taggedItem(title, "insertShape:", tag++));
    bar->addSubmenuItem(tools);
    // The trailing separator sets the nested Canvas submenu, added next, apart from the commands.
    // No align or distribute action is listed in the key tables.
    auto canvas = makeMainMenuSection("Arrange", {{"Align Left Edges", "alignToLeft:"},
                                                  {"Align Horizontal Centers", "alignToCenterHorizontally:"},
                                                  {"Align Right Edges", "alignToRight:"},
                                                  {"Align Top Edges", "alignToTop:"},
                                                  {"Align Vertical Centers", "alignToCenterVertically:"},
                                                  {"Align Bottom Edges", "alignToBottom:"},
                                                  {"", ""},
                                                  {"Distribute Horizontally", "distributeHorizontally:"},
                                                  {"Distribute Vertically", "distributeVertically:"},
                                                  {"", ""}});
    // A submenu parent is made with a title alone; the action and the tag belong to the item
    // inside it.
    auto newCanvas = qm::MenuItem::make(QStringLiteral("Canvas"));
    newCanvas->addSubmenuItem(taggedItem("New", "addNewCanvas:", 1));
    canvas->addSubmenuItem(newCanvas);
    bar->addSubmenuItem(canvas);
    // Both guide items send the same action and leave this table without a tag of their own, so
    // the pass at the end of the method must run before anything reads their tags.
    bar->addSubmenuItem(makeMainMenuSection("View", {{"Zoom In", "zoomIn:"},
                                                     {"Zoom Out", "zoomOut:"},
                                                     {"Actual Size", "zoomActual:"},
                                                     {"Zoom to Fit", "zoomToFitDesk:"},
                                                     {"", ""},
                                                     {"Show Grid", "toggleGrid:"},
                                                     {"Outlines Only", "toggleDrawOutlinesOnly:"},
                                                     {"Use Pixel Grid", "toggleUsePixelGrid:"},
                                                     {"Use Guides", "toggleUseGuides:"},
                                                     {"Show Custom Guides", "toggleCustomGuides:"},
                                                     {"Add Horizontal Guide", "addCustomLineGuide:"},
                                                     {"Add Vertical Guide", "addCustomLineGuide:"},
                                                     {"Show Contour Orientation", "toggleShowContourOrientation:"},
                                                     {"Show Variables", "toggleVariables:"},
                                                     {"Display Mode", "toggleDisplayMode:"},
                                                     {"", ""},
                                                     {"Show Code", "toggleDocumentCodePart:"},
                                                     {"Show Library", "toggleDocumentLibraryPart:"},
                                                     {"Show Preview", "togglePreviewWindow:"},
                                                     {"", ""},
                                                     {"Default Size", "changeToDefaultSize:"}}));
    // None of the Help actions appears in the key tables, so these items have no shortcut.
    bar->addSubmenuItem(makeMainMenuSection("Help", {{"Documentation", "showDocumentation:"},
                                                     {"Examples", "showExamples:"},
                                                     {"Videos", "showVideos:"},
                                                     {"About Quillmark", "showAboutPanel:"}}));
    // The guide commands read their orientation from the tag: 1 horizontal, 0 vertical.
    QMMenuBridge::forEachActionItem(*bar, [](const qm::MenuItem::Ptr &item) {
        // The item is found by its title, since the action is the same for both guides. If the
        // title in the View table changes, this comparison must change with it, or the horizontal
        // guide keeps the vertical one's tag and key.
        if (item->title == QLatin1String("Add Horizontal Guide"))
            item->tag = 1;
    });
    return bar;
}

// The title plays no part, so renaming an item keeps its key, while changing its action or tag can
// lose it.
QKeySequence QMMainInterface::shortcutForItem(const qm::MenuItem &item)
{
    return shortcutForAction(item.action, item.tag);
}

// Looks in the tool keys first, then in the keys that depend on a tag, then in those that depend
// on the action alone, and last at the guide command. Names are compared exactly, with case and
// the closing colon. The tables are function statics built on first use, and standard entries such
// as Save take the platform's own binding at that point.
QKeySequence QMMainInterface::shortcutForAction(const QString &action, int tag)
{
    // The keys of vector editors, with Command as Ctrl and Option as Alt. Single keys reach
    // the canvas only: a focused text field takes its own typing first.
    static const std::pair<const char *, QKeySequence> keys[] = {
        {"newDocument:", QKeySequence::New},
        {"openDocument:", QKeySequence::Open},
        {"importDocument:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
        {"performClose:", QKeySequence::Close},
        {"saveDocument:", QKeySequence::Save},
        {"saveDocumentAs:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"exportAgain:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {"openExportSheet:", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"terminate:", QKeySequence::Quit},
        {"undo:", QKeySequence::Undo},
        {"redo:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"cut:", QKeySequence::Cut},
        {"copy:", QKeySequence::Copy},
        {"paste:", QKeySequence::Paste},
        {"duplicate:", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"selectAll:", QKeySequence::SelectAll},
        {"group:", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"ungroup:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)},
        {"bringToFront:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight)},
        {"bringForward:", QKeySequence(Qt::CTRL | Qt::Key_BracketRight)},
        {"sendBackward:", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
        {"sendToBack:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft)},
        {"convertSelectionToBezier:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)},
        {"zoomIn:", QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {"zoomOut:", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"zoomActual:", QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"zoomToFitDesk:", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"toggleGrid:", QKeySequence(Qt::CTRL | Qt::Key_Apostrophe)},
        {"toggleDocumentLibraryPart:", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L)},
        {"toggleDocumentCodePart:", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
    };
    // Commands whose tag says which variant they run.
    static const std::pair<std::pair<const char *, int>, QKeySequence> taggedKeys[] = {
        {{"booleanOperation:", 0}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U)},
        {{"booleanOperation:", 1}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I)},
        {{"booleanOperation:", 2}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D)},
        {{"flip:", 0}, QKeySequence(Qt::SHIFT | Qt::Key_H)},
        {{"flip:", 1}, QKeySequence(Qt::SHIFT | Qt::Key_V)},
        {{"insetOrExpand:", 0}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Minus)},
        {{"insetOrExpand:", 1}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Equal)},
    };
    // The Tools menu's items and the toolbar's tool buttons, whichever action they send.
    if (action == QLatin1String("changeTool:") || action == QLatin1String("insertShape:")) {
        // Select, rectangle, rounded rectangle, oval, text, pen, edit points, polygon, star, frame.
        static const Qt::Key toolKeys[] = {Qt::Key_V, Qt::Key_R, Qt::Key_U, Qt::Key_E, Qt::Key_T,
                                           Qt::Key_P, Qt::Key_A, Qt::Key_Y, Qt::Key_S, Qt::Key_F};
        // The range check guards the array index: tag 9 gives F, while 10 or a negative tag gives
        // an empty sequence. Tool actions return here in either case and never reach the tables
        // below.
        return tag >= 0 && tag < int(std::size(toolKeys)) ? QKeySequence(toolKeys[tag]) : QKeySequence();
    }
    // Action and tag must both match. "flip:" with tag 1 gives Shift+V; with tag 2 it matches
    // nothing here or further down and ends up empty.
    for (const auto &[key, sequence] : taggedKeys)
        if (action == QLatin1String(key.first) && tag == key.second)
            return sequence;
    // The tag is ignored for these commands, so "zoomIn:" gives the same key whatever tag its
    // sender carries.
    for (const auto &[name, key] : keys)
        if (action == QLatin1String(name))
            return key;
    // Any tag other than zero counts as horizontal and gives Ctrl+Alt+H; zero gives Ctrl+Alt+V.
    // This matches the tags set at the end of makeMainMenu.
    if (action == QLatin1String("addCustomLineGuide:"))
        return tag ? QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H) : QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V);
    return {};
}

// Both values go into one arg call, which fills the places in a single pass, so a name that itself
// contains "%2" is left as it is. Save with Ctrl+S reads "Save (Ctrl+S)" where the platform writes
// its keys that way.
QString QMMainInterface::toolTipWithShortcut(const QString &name, const QKeySequence &key)
{
    return key.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, key.toString(QKeySequence::NativeText));
}
