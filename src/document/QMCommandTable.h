#pragma once

#include <vector>

#include <QString>

#include "platform/MenuItem.h"

class QMDocument;

// Every command of the menus, the keys and the toolbar, once: where it sits, its title, its
// selector, the tag that picks its variant, its key and who runs it. The menus, the shortcuts,
// the toolbar and the dispatch are built from it, and tests take their senders from it.
class QMCommandTable {
public:
    // Who runs a command: the application (no window needed), the window (its file and
    // history), the canvas view showing the document, or the document itself.
    enum class Target { Application, Window, View, Document };
    using DocumentAction = void (*)(QMDocument &document, qm::ActionSender *sender);

    struct Command {
        // "File", or "Arrange/Canvas" for a submenu; empty for a toolbar button alone.
        const char *menu;
        // Empty for a separator.
        const char *title;
        const char *action;
        int tag;
        // Portable text ("Ctrl+Shift+G"), "Standard:Close" for the desktop's own key of a
        // standard command, empty for none.
        const char *key;
        Target target;
        // What a Document command runs; null for the other targets.
        DocumentAction perform;
        // The toolbar button that sends the command: its icon and its place from the left
        // (0: not on the toolbar).
        const char *icon;
        int toolbarPlace;

        bool isSeparator() const { return !*title; }
        // A menu item that sends the command, as its menu item would.
        qm::MenuItem::Ptr makeItem() const;
    };

    static const std::vector<Command> &commands();
    // The command the action names; with several variants, the first.
    static const Command *find(const QString &action);
    // The variant of the action the tag picks; null when none has that tag.
    static const Command *find(const QString &action, int tag);
    // The menu command of that title; null for none.
    static const Command *named(const QString &title);
    // The toolbar button's command of that title; null for none.
    static const Command *toolbarButton(const QString &title);
    // The toolbar's buttons' commands, from the left.
    static std::vector<const Command *> toolbar();

    // Runs a Document command on the document; false when the action is none.
    static bool perform(QMDocument &document, const QString &action, qm::ActionSender *sender);
};
