#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "ui/QMLibraryItemEditorProtocol.h"
#include "ui/browsers/items/QMConnectionDestinationOwner.h"
#include "ui/controls/QMBinding.h"
#include "ui/inspectors/QMInspectorView.h"

class QMDocument;
class QMLibrary;
class QMSelectingArrayController;
class QMInspectorViewController;
class QMInspectorTextView;
class QMTextField;
class QAbstractButton;
class QMLibraryItemWell;
class QMSegmentedCellImageProvider;
class QMSegmentedControl;
class QMLibraryPopUpButton;

// One section of the inspector: a block of controls built in code whose values bind to
// "items.selection.<key>" of the panel's array controller while the section is shown, so one
// control edits every inspected object and shows an empty field when they differ. Sections
// whose own controls come later show their name as a placeholder.
class QMItemInspectorController : public QObject, public QMLibraryItemEditorProtocol, public QMConnectionDestinationOwner {

public:
    QMItemInspectorController(const QString &identifier, const QString &sectionName, bool collapsibleHeader,
                              const char *protocol, QObject *parent = nullptr);
    ~QMItemInspectorController() override;

    const QString &identifier() const { return m_identifier; }
    const QString &sectionName() const { return m_sectionName; }
    bool isCollapsibleHeader() const { return m_isCollapsibleHeader; }
    const char *protocol() const { return m_protocol; }

    QMInspectorViewController *inspectorViewController() const;
    void setInspectorViewController(QMInspectorViewController *panel);

    // The panel's controller while the section is shown, null while hidden: bindings follow.
    QMSelectingArrayController *items() const { return m_items; }
    void setItems(QMSelectingArrayController *items);

    // Made on first use.
    QMInspectorView *view();
    bool isViewLoaded() const { return m_view != nullptr; }

    // Its controls' editor requests go to the panel.
    void editColor(const std::shared_ptr<QMColor> &color, QWidget *view) override;
    void editGradient(const std::shared_ptr<QMGradient> &gradient, QWidget *view) override;
    void editShadow(const std::shared_ptr<QMShadow> &shadow, QWidget *view) override;
    void editImage(const std::shared_ptr<QMImage> &image, QWidget *view) override;
    void editVariable(const std::shared_ptr<QMVariable> &variable, QWidget *view) override;
    QWidget *lastViewUsedForEditingItem() const override;
    void stopEditing() override;

    // ---- Connections ----
    QMSelectingArrayController *connectionTargets() const override { return m_items; }
    QMDocument *connectionDocument() const override;
    void editConnectionOfAttribute(const QString &attribute, const QString &attributeValueKeyPath, const QString &type,
                                   QWidget *control) override;
    void bindConnectionKey(QWidget *control, const QString &key, std::function<void(const qm::Value &)> show,
                           const QMBinding::Options &options) override;

    // The key paths the section's controls bind to.
    QStringList boundKeyPaths() const;

    // The key path of a model key through the selection.
    static QString selectionKeyPath(const QString &key);
    // Switches and enabled states: false for differing, missing or unknown values.
    static QMBinding::Options booleanBindingOptions();

protected:
    // What a section whose controls come later shows in their place.
    virtual QString placeholderTitle() const;
    // Lays out a section's own controls in its view; its height, or 0 to show the placeholder.
    virtual int addOwnControls() { return 0; }
    // Adds a number field at (x, y) bound to the key; an empty field while the values differ.
    QMTextField *addNumberField(const QString &label, const QString &key, int x, int y, int width);
    // X and Y of the anchor on one row, W and H on the next: the frame fields of position sections.
    void addFrameFields(int positionRowY, int sizeRowY);
    // The springs that say how the selection follows the frame it sits in.
    QWidget *addResizingControl(int x, int y);
    // Adds a check box bound to the boolean key.
    QAbstractButton *addCheckBox(const QString &title, const QString &key, int x, int y, int width);
    QWidget *addCaption(const QString &text, int x, int y, int width);
    // A well showing the plain colour of the key; a click opens the colour panel, whose chosen
    // colour is written to the key.
    QWidget *addColorWell(const QString &key, int x, int y);
    // A check box for one bit of the integer key; a click sets or clears that bit on each
    // inspected object and leaves its other bits alone.
    QAbstractButton *addFlagCheckBox(const QString &title, const QString &key, int flag, int x, int y, int width);
    // The disclosure header of the section's box, bound to "isBoxVisible_<box>".
    QAbstractButton *addCollapseHeader();
    // The button's checked state follows the boolean key, and its clicks write it.
    void bindCheckedState(QAbstractButton *button, const QString &key);
    // A text field bound to the string key (none shows as an empty text). What a finished edit
    // writes goes through accept first, when given; the field then shows what was written.
    using TextAcceptor = std::function<QString(QMTextField *field, const QString &typed)>;
    // `shownOther` runs when the field comes to show another value than it showed (another
    // selection, or a change elsewhere).
    QMTextField *addTextField(const QString &key, int x, int y, int width, TextAcceptor accept = {},
                              std::function<void(QMTextField *field)> shownOther = {});
    // A framed multi-line text view bound to the string key; the edit is written once, when the
    // view loses the keyboard focus. It is as high as its lines, up to maxLines (longer texts
    // scroll), and the section, which ends 8 points below it, grows and shrinks with it.
    QMInspectorTextView *addTextView(const QString &key, int x, int y, int width, int maxLines);
    // A name field: a name code generation cannot use is turned back, and a mark at the field's
    // right end says why (named "<key>ErrorLabel").
    QMTextField *addNameField(const QString &key, int x, int y, int width);
    // A pop-up that picks the library item of the key ("<attribute>__VAR"), and a well that
    // shows and edits it; both open their editors through the section.
    enum LibraryKind : unsigned {
        kNullItem = 1, kColors = 2, kColorPalette = 4, kGradients = 8, kImages = 16, kShadows = 32, kVariables = 64
    };
    QMLibraryPopUpButton *addLibraryPopUp(const QString &key, unsigned kinds, int x, int y, int width);
    QMLibraryItemWell *addLibraryWell(const QString &key, bool onlySolidColor, int x, int y, int width);

    using Show = std::function<void(QWidget *, const qm::Value &)>;
    using ConnectWrite = std::function<void(QWidget *, QMBinding *)>;
    // Binds what the control shows to the key while the section is shown; connectWrite hooks
    // the control's edits to the binding.
    void addBinding(QWidget *control, const QString &key, Show show, const QMBinding::Options &options,
                    ConnectWrite connectWrite);

private:
    void loadView();
    // Connections: a destination over each number field and check box of the section.
    void addConnectionDestinations();
    void bindAll();
    // Lays out the library pop-ups and wells of the fill, stroke and shadow sections; the
    // section's height, or 0 for another section.
    int addLibraryItemControls();
    // Binds a picker (setTarget(controller, keyPath, owner)) to the key while the section is shown.
    template <class Picker>
    void bindPicker(Picker *picker, const QString &key);
    QMLibrary *library() const;
    // The controls of the canvas's symbol, code export, slicing, background, grid and guides
    // sections; the section's height, or 0 for another section.
    int addCanvasSettingControls();
    // The controls of the control point, text content, gradient fill, image fill and Stylebook sections;
    // the section's height, or 0 for another section.
    int addContentControls();
    // Binds the segments to the key, each standing for one of these values; none is selected
    // while the objects differ or the value is another.
    void bindSegmentsToValues(QMSegmentedControl *segments, const QString &key, std::vector<int> modelValues);
    // A segmented control of pictures whose segments stand for these values of the key.
    QWidget *addPictureSegments(const QString &key, std::shared_ptr<QMSegmentedCellImageProvider> pictures,
                              std::vector<int> modelValues, int x, int y = 8);
    // The text settings: font family, face and size, text colour, alignment and insets.
    int addTextSettingsControls();
    // The symbol's provider and the group's clip pop-ups.
    QWidget *addSymbolPopUp(int x, int y, int width);
    QWidget *addClipPopUp(int x, int y, int width);
    // The well and button that choose the canvas's background image.
    void addBackgroundImageControls(int y);
    // The controls of the identity, corners, polygon, star, group, frame and symbol sections;
    // the section's height, or 0 for another section.
    int addShapeControls();
    // A pop-up of the group blend modes bound to "blendMode".
    QWidget *addBlendModePopUp(int x, int y, int width);

    struct BindingSpec {
        QString keyPath;
        std::function<void(QMSelectingArrayController *)> bind; // makes the binding on that controller
    };

    QString m_identifier, m_sectionName;
    bool m_isCollapsibleHeader;
    const char *m_protocol;
    QPointer<QWidget> m_panel;
    QMSelectingArrayController *m_items = nullptr;
    std::weak_ptr<void> m_itemsLifetime; // expires with m_items
    QPointer<QMInspectorView> m_view;
    std::vector<BindingSpec> m_bindingSpecs;
    QPointer<QObject> m_bindings; // parent of the live bindings
};
