/*
 * Shows the item bound to an attribute as a swatch and turns clicks and menu choices into writes
 * to that attribute. User actions pass through write() to the binding, whose callback set up in
 * setTarget stores the value in m_item and redraws. The methods that add an item open the editor
 * on m_item straight after writing, so they depend on that round trip. A null m_item means no
 * binding or no common item, whereas the library's null item stands for a cleared attribute.
 */
#include "ui/browsers/items/QMLibraryItemWell.h"

#include <cmath>
#include <typeinfo>
#include <utility>

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include "ui/browsers/items/QMLibraryDocumentChanges.h"
#include "artwork/QMStylebook.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMVariable.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"
#include "ui/QMLibraryItemEditorProtocol.h"
#include "ui/browsers/items/QMLibraryPopUpButton.h"
#include "ui/browsers/items/QMSimpleLibraryItemPalette.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPopover.h"

namespace {

// Matches the exact dynamic type, so a subclass of T does not count, and a null pointer gives
// false. The static casts in this code rely on this check.
template <class T>
bool wellItemIs(const QMLibraryItemPtr &item)
{
    if (!item)
        return false;
    const QMLibraryItem &object = *item;
    return typeid(object) == typeid(T);
}

// What a well shows for an item: a variable shows its value.
QMLibraryItemPtr shownItem(const QMLibraryItemPtr &item)
{
    // A variable whose value is not a library item falls through and is shown as itself.
    if (wellItemIs<QMVariable>(item))
        if (QMLibraryItemPtr value = static_cast<QMVariable &>(*item).value().toObject<QMLibraryItem>())
            return value;
    return item;
}

} // namespace

QMLibraryItemWell::QMLibraryItemWell(QWidget *parent) : QMControlView(parent)
{
    // Without tracking, moves arrive only while a button is held, and the close box could not
    // light up under a hovering pointer.
    setMouseTracking(true);
    QMSimpleLibraryItemPalette::installInLibraryMenus();
}

QMLibraryItemWell::~QMLibraryItemWell()
{
    // The binding may belong to another owner and outlive the well, while its callback captures
    // this; it has to go here. If the owner already destroyed it, the QPointer is null and the
    // delete does nothing.
    delete m_target.data();
    delete m_wellMenu.data();
}

void QMLibraryItemWell::setLibrary(QMLibrary *library)
{
    m_library = library;
    m_documentObserver = observeChangesOfLibraryDocument(library, [this](const QMDocumentChanges &changes) {
            // A changed value of the item shown, or of any item while the objects differ.
            if (!changes.libraryItemsWithChangedValue.empty())
                update();
        });
    update();
}

void QMLibraryItemWell::setTarget(QMObjectController *controller, const QString &keyPath, QObject *owner)
{
    delete m_target.data();
    // The last path component, for example "fill" from "a.selection.fill"; distinctItems() reads
    // it from each selected object.
    m_attributeKey = keyPath.section(QLatin1Char('.'), -1);
    m_target = controller ? new QMBinding(owner ? owner : this, controller, keyPath,
                                          [this](const qm::Value &value) {
                                              m_item = value.toObject<QMLibraryItem>();
                                              update();
                                          },
                                          QMBinding::Options())
                          : nullptr;
    // With no binding there is no callback to clear the item, so it is reset here.
    if (!m_target) {
        m_item = nullptr;
        update();
    }
}

QMLibraryItemList QMLibraryItemWell::distinctItems() const
{
    QMLibraryItemList items;
    if (!m_target || !m_target->controller())
        return items;
    // Objects using A, B, A yield A, B; objects without an item add nothing.
    for (const auto &object : m_target->controller()->selectedObjects()) {
        const QMLibraryItemPtr item = object->valueForKeyPath(m_attributeKey).toObject<QMLibraryItem>();
        if (item && std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    }
    return items;
}

qm::Rect QMLibraryItemWell::contentRect() const
{
    // In a well of 100 by 24 the content starts at x 4 and is 92 wide; when the close box is
    // present it starts at 20 and is 76 wide. The max keeps a very narrow well from getting a
    // negative width.
    qm::Rect content = bounds().insetBy(4, 4);
    if (!(m_item && m_item->isNull()))
        content = {content.minX() + 16, content.minY(), std::max(0.0, content.width() - 16), content.height()};
    return content;
}

qm::Point QMLibraryItemWell::viewPoint(QPointF widgetPoint) const
{
    // Widget coordinates grow downwards, the drawing's upwards: y 5 in a well 24 high becomes 19.
    return {widgetPoint.x(), height() - widgetPoint.y()};
}

void QMLibraryItemWell::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}

void QMLibraryItemWell::write(const QMLibraryItemPtr &item)
{
    // A null pointer is ignored; clearing the attribute takes the library's null item instead.
    if (m_target && item)
        m_target->write(qm::Value(item));
}

void QMLibraryItemWell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    // Equal timestamps mean this very press closed the editor. With nothing recorded the
    // comparison is false, and the reset keeps the mark from reaching a later press.
    m_pressClosedEditor = m_editorClosingPress == event->timestamp();
    m_editorClosingPress.reset();
    setHighlighted(!m_pressClosedEditor);
}

void QMLibraryItemWell::mouseMoveEvent(QMouseEvent *event)
{
    m_mouse = viewPoint(event->position());
    // The highlight follows the pointer out of the well and back in while the button is held,
    // except after a press that closed the editor.
    if (m_pressed && !m_pressClosedEditor)
        m_highlighted = rect().contains(event->position().toPoint());
    update();
}

void QMLibraryItemWell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    setHighlighted(false);
    // The flag is cleared as it is read, so the next click acts normally. A release outside the
    // well gets this far but is rejected by clickAtPoint().
    if (!std::exchange(m_pressClosedEditor, false))
        clickAtPoint(viewPoint(event->position()), event->modifiers());
}

void QMLibraryItemWell::leaveEvent(QEvent *)
{
    m_mouse.reset();
    update();
}

void QMLibraryItemWell::openMenu()
{
    QMLibraryMenus::Contents contents;
    contents.title = QStringLiteral("Library Item Well Menu");
    contents.includeColors = true;
    contents.includeColorPalette = true;
    contents.includeGradients = !m_onlySolidColor && !m_makesShadows;
    contents.includeImages = !m_onlySolidColor && !m_makesShadows;
    contents.includeVariables = !m_makesShadows;
    contents.includeAddNewItems = !m_makesShadows;
    delete m_wellMenu.data();
    m_wellMenu = QMLibraryMenus::menuWithLibrary(m_library, this, contents, this);
    if (!m_wellMenu)
        return;
    if (m_makesShadows) {
        m_wellMenu->addSeparator();
        connect(m_wellMenu->addAction(QStringLiteral("Add New Shadow...")), &QAction::triggered, this,
                [this] { addNewShadow(nullptr); });
    }
    m_wellMenu->setWindowFlags(m_wellMenu->windowFlags() | Qt::Popup);
    // popup() returns at once, so the highlight is taken back when the menu hides, not after the
    // call.
    setHighlighted(true);
    connect(m_wellMenu, &QMenu::aboutToHide, this, [this] { setHighlighted(false); });
    m_wellMenu->popup(QCursor::pos());
}

void QMLibraryItemWell::edit(const QMLibraryItemPtr &item)
{
    // The highlight stays on while the editor is open; editingWasStopped() removes it.
    if (QMEditLibraryItem(m_itemEditor, item, this))
        setHighlighted(true);
}

void QMLibraryItemWell::clickAtPoint(qm::Point point, Qt::KeyboardModifiers modifiers)
{
    if (!bounds().contains(point))
        return;
    // Tested before the close box, because an empty well draws none and that area must open the
    // menu too.
    if (m_item && m_item->isNull()) {
        openMenu();
        return;
    }
    if (closeBounds().contains(point)) {
        if (m_library)
            write(m_library->nullItem());
        if (m_itemEditor)
            m_itemEditor->stopEditing();
        return;
    }
    // A click on the well whose item is being edited closes the editor instead of opening it
    // again.
    if (m_itemEditor && m_itemEditor->lastViewUsedForEditingItem() == this) {
        m_itemEditor->stopEditing();
        setHighlighted(false);
        return;
    }
    const bool duplicate = modifiers & Qt::ControlModifier;
    QMLibraryItemPtr item = m_item;
    if (wellItemIs<QMColor>(item) && m_library) {
        auto *color = QMColor::asColor(item);
        // A system colour is copied with or without Ctrl. A user colour is copied only with Ctrl,
        // and its copy also takes over the parent colour and the operation; a plain click edits
        // the colour itself.
        if (color->isSystem()) {
            item = m_library->addColorWithName(QStringLiteral("Color"), color->nsColor());
            write(item);
        } else if (duplicate) {
            item = m_library->addColorWithName(color->name(), color->nsColor());
            if (auto *copy = QMColor::asColor(item)) {
                copy->setParentColor(color->parentColor());
                copy->setOperation(color->operation());
                copy->setOperationAmount(color->operationAmount());
            }
            write(item);
        }
    } else if (wellItemIs<QMGradient>(item) && duplicate && m_library) {
        const auto &gradient = static_cast<const QMGradient &>(*item);
        auto copy = QMGradient::gradientWithName(gradient.name(), gradient.colors(), gradient.locations(), m_library);
        // The steps are made anew because each is created for a particular gradient, here the
        // copy.
        QMGradient::LinearityList steps;
        for (const auto &step : gradient.linearitySteps())
            steps.push_back(QMGradientLinearityStep::linearityStepWithLocation(step->location(), copy.get()));
        copy->setLinearitySteps(steps);
        item = m_library->addLibraryItem(copy);
        write(item);
    } else if (wellItemIs<QMImage>(item) && duplicate && m_library) {
        // This replaces item, so the resources below are read from m_item, which still holds the
        // source image until write().
        item = m_library->addImageWithName(item->name());
        if (auto *copy = dynamic_cast<QMImage *>(item.get()))
            copy->setImageResources(static_cast<const QMImage &>(*m_item).imageResources());
        write(item);
    } else if (!wellItemIs<QMColor>(item) && !wellItemIs<QMGradient>(item) && !wellItemIs<QMImage>(item)
               && !wellItemIs<QMVariable>(item)) {
        return; // a shadow, or differing items
    }
    // A variable arrives here unchanged, even with Ctrl: the variable itself is edited, not the
    // value it shows.
    edit(item);
}

void QMLibraryItemWell::menuDidChangeSelection(QAction *item)
{
    QMSimpleLibraryItemPalette::closeMenuOfSender(item);
    const QMLibraryItemPtr chosen = representedObject<QMLibraryItem>(item);
    // After the report, write() ignores the null pointer and the attribute keeps its item.
    if (!chosen)
        qm::Logger::assertFailed(QStringLiteral("Represented object used in library item well must not be nil"));
    if (m_makesShadows && chosen && wellItemIs<QMColor>(chosen) && m_library)
        write(QMAddDefaultShadow(*m_library, chosen));
    else
        write(chosen);
    // Deferred, because this can run inside a signal of one of the menu's own actions.
    if (m_wellMenu)
        m_wellMenu->deleteLater();
}

void QMLibraryItemWell::addNewColor(QAction *)
{
    if (!m_library)
        return;
    // The code below looks at m_item, the value the binding delivered, rather than at the colour
    // just added.
    write(m_library->addColorWithName(QStringLiteral("Color"), qm::Color::rgb(1, 0, 0)));
    // The editor never edits a system colour.
    if (wellItemIs<QMColor>(m_item) && QMColor::asColor(m_item)->isSystem())
        write(m_library->addColorWithName(QStringLiteral("Color"), QMColor::asColor(m_item)->nsColor()));
    edit(m_item);
}

void QMLibraryItemWell::addNewGradient(QAction *)
{
    if (!m_library)
        return;
    write(m_library->addGradientWithName(QStringLiteral("Gradient"), m_library->blackColor(), m_library->whiteColor()));
    edit(m_item);
}

void QMLibraryItemWell::addNewShadow(QAction *)
{
    if (!m_library)
        return;
    write(QMAddDefaultShadow(*m_library, m_library->blackColor()));
    edit(m_item);
}

void QMLibraryItemWell::addNewImage(QAction *)
{
    if (!m_library)
        return;
    write(m_library->addImageWithName(QStringLiteral("Image")));
    edit(m_item);
}

void QMLibraryItemWell::editingWasStopped()
{
    setHighlighted(false);
    // Without a closing press, as when the editor is closed from code, nothing is recorded and the
    // next click opens the editor as usual.
    if (const QMouseEvent *press = QMPopover::pressClosingPopover())
        m_editorClosingPress = press->timestamp();
}

void QMLibraryItemWell::drawPreview(qm::DrawingContext &context, const QMLibraryItemPtr &item, const qm::Rect &rect) const
{
    if (const QMLibraryItemPtr shown = shownItem(item))
        shown->drawPreviewInRect(context, rect);
}

void QMLibraryItemWell::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    QMStylebook::drawLibraryItemWell(context, bounds(), m_highlighted);
    const qm::Rect content = contentRect();
    // The half-unit inset centres the one-unit frame line within a unit row, so its edges fall on
    // whole coordinates.
    const qm::BezierPath clip = qm::BezierPath::roundedRect(content.insetBy(0.5, 0.5), 2, 2);
    context.saveGState();
    context.clipToPath(clip);
    if (m_item) {
        drawPreview(context, m_item, content);
    } else {
        const QMLibraryItemList items = distinctItems();
        // Three items in a content 76 wide starting at x 20 get slots of 25.33; the rounded edges
        // are 20.5, 45.5, 71.5 and 96.5. One slot's right edge is computed like the next one's
        // left, so neither gaps nor overlaps arise.
        const double slot = items.empty() ? 0 : content.width() / double(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const double left = std::round(content.minX() + i * slot) + 0.5;
            const double right = std::round(content.minX() + (i + 1) * slot) + 0.5;
            const double bottom = std::round(content.minY()) + 0.5, top = std::round(content.maxY()) + 0.5;
            drawPreview(context, items[i], {left - 0.5, bottom, right - left, top - bottom});
            context.setFillColor(QMStylebook::thumbnailFrame());
            context.fillRect({left, bottom, 1, top - bottom});
        }
    }
    // The frame is stroked after the clip is lifted; clipped to its own path, it would lose its
    // outer half.
    context.restoreGState();
    context.setStrokeColor(QMStylebook::thumbnailFrame());
    context.setLineWidth(1);
    context.strokePath(clip);
    // Same condition as in contentRect(), which leaves the room for this symbol.
    if (!(m_item && m_item->isNull()))
        QMStylebook::drawConnectionCloseSymbol(context, closeBounds(), m_mouse && closeBounds().contains(*m_mouse), true);
}
