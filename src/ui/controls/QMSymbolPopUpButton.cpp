/*
 * Keeps a popup menu, the chosen canvas ID and the controller's selection in step. Changes of the
 * selection arrive through the bindings, a user's pick through menuDidChangeSelection, and both go
 * to setSymbolProviderID. That writes a differing ID to the controller or, once both agree, has
 * the menu rebuilt. updateMenu builds a new menu from the document, m_providers and m_identifier,
 * then selects the entry that matches.
 */
#include "ui/controls/QMSymbolPopUpButton.h"

#include <any>

#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMColoredMenu.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "foundation/QMValueBox.h"
#include "platform/qt/QtImage.h"

namespace {

const QString &symbolProviderIDPath()
{
    static const QString path = QMObjectController::selectionPrefix() + QStringLiteral("symbolProviderID");
    return path;
}

QIcon noSymbolIcon()
{
    return QIcon(QPixmap::fromImage(qm::toQImage(QMStylebook::imageOfIconNoSymbol(2))));
}

// The model's menu as a Qt menu; leaves carry their provider's ID.
void addSymbolMenuItems(const qm::MenuItem &model, QMenu *into)
{
    for (const qm::MenuItem::Ptr &entry : model.submenu) {
        if (entry->isSeparator) {
            into->addSeparator();
        } else if (!entry->submenu.empty()) {
            auto *submenu = new QMenu(entry->title, into);
            addSymbolMenuItems(*entry, submenu);
            into->addMenu(submenu);
        } else {
            auto *item = new QAction(entry->title, into);
            // The pointer form of any_cast gives null for another type, so an entry without a
            // provider ID becomes an item that carries none.
            if (const auto *identifier = std::any_cast<QMSymbolProviderID::Ptr>(&entry->representedObject))
                setRepresentedObject(item, *identifier);
            item->setCheckable(true);
            into->addAction(item);
        }
    }
}

} // namespace

QMSymbolPopUpButton::QMSymbolPopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
    updateMenu();
}

QMSymbolPopUpButton::~QMSymbolPopUpButton()
{
    // A binding whose owner has already ended reads as null here, and deleting null does nothing.
    for (const QPointer<QMBinding> &binding : m_bindings)
        delete binding.data();
}

void QMSymbolPopUpButton::bind(QMObjectController *target, QMDocument *document, QObject *owner)
{
    if (!owner)
        owner = this;
    // Bindings of an earlier owner that ended are gone already.
    std::erase_if(m_bindings, [](const QPointer<QMBinding> &binding) { return !binding; });
    // Set before the bindings are made, so that a callback into setSymbolProviderID finds the new
    // target.
    m_target = target;
    m_document = document;
    m_bindings.emplace_back(new QMBinding(owner, target, symbolProviderIDPath(), [this](const qm::Value &value) {
        setSymbolProviderID(QMValueBox<QMSymbolProviderID>::unbox(value));
    }));
    m_bindings.emplace_back(new QMBinding(owner, target, QMObjectController::selectionPrefix() + QStringLiteral("validSymbolProviders"),
                  [this](const qm::Value &value) {
                      std::vector<std::shared_ptr<QMCanvas>> providers;
                      // A value that is not a list gives an empty set of providers, and entries
                      // that are not canvases are dropped.
                      if (value.type() == qm::Value::Type::List)
                          for (const qm::Value &entry : value.toList())
                              if (auto canvas = entry.toObject<QMCanvas>())
                                  providers.push_back(canvas);
                      setValidSymbolProviders(std::move(providers));
                  }));
}

void QMSymbolPopUpButton::setValidSymbolProviders(std::vector<std::shared_ptr<QMCanvas>> providers)
{
    m_providers = std::move(providers);
    updateMenu();
}

// Serves both the binding and the user's pick. If the target holds A and B is picked, B differs
// and is written; the binding then calls in with B, which now equals the held value, so the menu
// is rebuilt and the round trip ends.
void QMSymbolPopUpButton::setSymbolProviderID(const QMSymbolProviderID::Ptr &identifier)
{
    m_identifier = identifier;
    // Without a target no binding will call back, so the menu is rebuilt right here.
    if (!m_target) {
        updateMenu();
        return;
    }
    const auto held = QMValueBox<QMSymbolProviderID>::unbox(m_target->valueForBindingPath(symbolProviderIDPath()));
    if (isEqualSymbolProviderID(held.get(), identifier.get()))
        updateMenu();
    else // the binding brings the change back and rebuilds the menu
        m_target->setValueForBindingPath(QMValueBox<QMSymbolProviderID>::box(identifier), symbolProviderIDPath());
}

bool QMSymbolPopUpButton::isInvalidChoice() const
{
    // Having no choice is valid, while with an empty provider list every choice is invalid.
    if (!m_identifier)
        return false;
    for (const auto &provider : m_providers)
        if (isEqualSymbolProviderID(provider->symbolProviderID().get(), m_identifier.get()))
            return false;
    return true;
}

qm::Color QMSymbolPopUpButton::textColor() const
{
    return isInvalidChoice() ? QMStylebook::invalidColor() : QMStyle::popUpTextColor();
}

bool QMSymbolPopUpButton::selectItemWithSymbolProviderID(const QMSymbolProviderID::Ptr &identifier)
{
    if (!menu())
        return false;
    // Searches the top level only. updateMenu therefore lifts the chosen item out of its submenu
    // before calling this.
    for (QAction *item : menu()->actions()) {
        if (item->isSeparator() || item->menu())
            continue;
        const auto represented = representedObject<QMSymbolProviderID>(item);
        if (isEqualSymbolProviderID(represented.get(), identifier.get())) {
            selectItem(item);
            return true;
        }
    }
    return false;
}

void QMSymbolPopUpButton::updateMenu()
{
    auto *menu = new QMColoredMenu(QStringLiteral("Symbol Providers Menu"));
    if (m_document) {
        QMDocumentChanges::Set<QMCanvas> valid;
        for (const auto &provider : m_providers)
            valid.insert(provider);
        addSymbolMenuItems(*m_document->menuWithSymbolProviders(&valid), menu);
    }
    // No choice counts as found, so the entry for an invalid choice is added only when
    // m_identifier is set.
    bool found = !m_identifier;
    QAction *chosen = nullptr;
    eachMenuItem(menu, [&](QAction *item) {
        if (item->menu() || item->isSeparator())
            return;
        if (m_identifier && isEqualSymbolProviderID(representedObject<QMSymbolProviderID>(item).get(), m_identifier.get())) {
            found = true;
            chosen = item;
        }
    });
    // Taken before "No Symbol" goes in, so top.first() is still the first provider entry. The
    // separator inserted before it then lands between the two; with no entries, "No Symbol" is
    // simply appended and needs no separator.
    const QList<QAction *> top = menu->actions();
    auto *none = new QAction(noSymbolIcon(), QStringLiteral("No Symbol"), menu);
    none->setCheckable(true);
    menu->insertAction(top.isEmpty() ? nullptr : top.first(), none);
    if (!top.isEmpty())
        menu->insertSeparator(top.first());
    // An item's parent is the menu it was built in, so a differing parent means the choice sits in
    // a submenu. It moves to the end of the top level; setParent moves the ownership too, as
    // removeAction only takes it off the submenu's list.
    if (chosen && chosen->parent() != menu) {
        addSeparatorItemIfNeeded(menu);
        static_cast<QWidget *>(chosen->parent())->removeAction(chosen);
        chosen->setParent(menu);
        menu->addAction(chosen);
    }
    if (!found) {
        addSeparatorItemIfNeeded(menu);
        auto *invalid = new QAction(noSymbolIcon(), m_identifier->name(), menu);
        setRepresentedObject(invalid, m_identifier);
        invalid->setCheckable(true);
        QMColoredMenu::setItemTextColor(invalid, QMControlDrawing::qColor(QMStylebook::invalidColor()));
        menu->addAction(invalid);
    }
    // Has to come before the selection, which searches menu(). If nothing matches there, "No
    // Symbol" is selected.
    setMenu(menu);
    if (!selectItemWithSymbolProviderID(m_identifier))
        selectItem(none);
}

void QMSymbolPopUpButton::menuDidChangeSelection(QAction *item)
{
    QMPopUpButton::menuDidChangeSelection(item);
    // "No Symbol" was given no represented object, so picking it clears the choice.
    setSymbolProviderID(representedObject<QMSymbolProviderID>(item));
}

void QMSymbolPopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // setDocument does not rebuild the menu, so each press builds it anew from the document's
    // present state.
    updateMenu();
    // For a button 120 wide the menu is at least 108 wide; a button narrower than 12 gives 0, not
    // a negative width.
    menu()->setMinimumWidth(std::max(0, width() - 12));
    setHighlighted(true);
    // Connected after updateMenu, which replaces the menu, and before the popup opens, so that its
    // closing is not missed.
    connect(menu(), &QMenu::aboutToHide, this, [this] { setHighlighted(false); }, Qt::SingleShotConnection);
    popUpMenu({6, 4});
}
