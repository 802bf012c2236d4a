/*
 * Lays out the kit's controls in one fixed-size window and turns what happens to them into lines
 * of text. Controls are placed by add(), which files each under its name in m_controls; a few
 * nested or floating widgets are entered there by hand. control() and geometryReport() both read
 * that map. Handlers attached during construction go through a local report function that emits
 * reported with an "event" line. The constructor finishes by calling three helpers, of which
 * addPickersAndWells() first creates the document and the bound target object that its own
 * controls share.
 */
#include "ControlGallery.h"

#include "ui/controls/ControlTestSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QSplitter>
#include <QStandardItemModel>

#include "artwork/QMLineCapJoinIcons.h"
#include "ui/controls/QMAlignmentSegmentedControl.h"
#include "ui/controls/QMAuxiliaryTableRowView.h"
#include "ui/controls/QMBox.h"
#include "ui/controls/QMButton.h"
#include "ui/controls/QMCheckBoxButton.h"
#include "ui/controls/QMDarkSegmentedButton.h"
#include "ui/controls/QMDarkVerticalLine.h"
#include "ui/controls/QMEyeButton.h"
#include "ui/controls/QMFlippedView.h"
#include "ui/controls/QMHeaderButton.h"
#include "ui/controls/QMLightHorizontalLine.h"
#include "ui/controls/QMRadioButton.h"
#include "ui/controls/QMRoundButton.h"
#include "ui/controls/QMRoundCornerButton.h"
#include "ui/controls/QMScrollView.h"
#include "ui/controls/QMSegmentedButton.h"
#include "ui/controls/QMSegmentedControl.h"
#include "ui/controls/QMSeparator.h"
#include "ui/controls/QMShadowCutScroller.h"
#include "ui/controls/QMSlider.h"
#include "ui/controls/QMStepper.h"
#include "ui/controls/QMStripeBarHeader.h"
#include "ui/controls/QMTableCheckBoxButton.h"
#include "ui/controls/QMTableEditableTextField.h"
#include "ui/controls/QMTableView.h"
#include "ui/controls/QMTextField.h"
#include "ui/controls/QMVariableTextCell.h"

#include <QMenu>
#include <QTimer>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "ui/controls/QMColorButton.h"
#include "ui/controls/QMColorPreviewView.h"
#include "ui/controls/QMColorWell.h"
#include "ui/controls/QMDarkPopUpButton.h"
#include "ui/controls/QMFontFacePopUpButton.h"
#include "ui/controls/QMFontFamilyPopUpButton.h"
#include "ui/controls/QMFontSelectionController.h"
#include "ui/controls/QMFontSizePopUpButton.h"
#include "ui/controls/QMImageView.h"
#include "ui/controls/QMLibraryMenus.h"
#include "ui/controls/QMMemoryManagementPopUpButton.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPlainPopUpButton.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMStringButton.h"
#include "ui/controls/QMStringButtonView.h"
#include "ui/controls/QMSymbolPopUpButton.h"
#include "foundation/QMValueBox.h"
#include "platform/qt/QtImage.h"

namespace {

// A text cell of the variables table standing on its own.
class VariableTextCellHost : public QMControlView {
public:
    using QMControlView::QMControlView;
    bool isFlipped() const override { return true; }
    // The update rectangle is left unnamed and ignored: the cell is drawn whole each time, with
    // the widget's full bounds as its frame.
    void drawControl(qm::DrawingContext &context, const qm::Rect &) const override
    {
        cell.drawWithFrame(context, bounds());
    }
    // Public, so that the constructor can set title and editability directly. The host does
    // nothing when the cell changes; here both are set before the window is first shown.
    QMVariableTextCell cell;
};

} // namespace

// A width or height of zero or less is replaced by the widget's size hint, each on its own: a call
// ending in 102, 230 takes both from the hint, one ending in 80, 22 takes neither. The hint is
// read once, here, so content that should count towards it has to be set before the call. A name
// used twice keeps only the later widget in the map. The widget comes back with its own type, so
// callers can chain a setter.
template <typename T>
T *ControlGallery::add(const QString &name, T *widget, int x, int y, int w, int h)
{
    widget->setObjectName(name);
    const QSize hint = widget->sizeHint();
    widget->setGeometry(x, y, w > 0 ? w : hint.width(), h > 0 ? h : hint.height());
    m_controls[name] = widget;
    return widget;
}

// Setting a value here may already run a handler, but nobody can be connected to reported until
// the constructor has returned, so such early events are not heard.
ControlGallery::ControlGallery(QWidget *parent) : QWidget(parent)
{
    setFixedSize(900, 700);
    // Added first because Qt stacks later siblings above earlier ones; created after the controls,
    // this full-size view would cover them.
    add(u"ground"_qs, new QMFlippedView(this), 0, 0, 900, 700);
    // It captures only this, so handlers that outlive the constructor can hold a copy of it.
    // Numbers print with up to 12 significant digits and no padding: 0.5 gives "0.5", and 0.1 +
    // 0.2 gives "0.3" instead of a long binary tail.
    const auto report = [this](const QString &name, double value) {
        emit reported(QStringLiteral("event %1 %2").arg(name).arg(value, 0, 'g', 12));
    };

    // Value fields (low in the window, so a drag has room upwards): percent, fraction, open
    // angle, an x/y pair; a read-only one sits in the dark table.
    const auto valueField = [&](const QString &name, int x, int y, double min, double max, double length, double value) {
        auto *field = add(name, new QMTableEditableTextField(this), x, y, 40, 16);
        field->setMin(min);
        field->setMax(max);
        field->setSliderLength(length);
        field->setValue(value);
        // The enclosing lambda captures by reference and is called only within the constructor,
        // but this action runs later, so it takes its own copies of report and name.
        field->setAction([report, name](QMTableEditableTextField *f) { report(name, f->value()); });
        return field;
    };
    valueField(u"valuePercent"_qs, 20, 530, 0, 100, 100, 50)->setSuffix(u"%"_qs);
    valueField(u"valueFraction"_qs, 80, 530, 0, 1, 100, 0.5);
    valueField(u"valueAngle"_qs, 140, 530, -QMTableEditableTextField::kInfinity, QMTableEditableTextField::kInfinity, 360, 0);
    // Fields are 40 wide, so x positions 200 and 240 make the two halves touch. pointX must exist
    // first, as pointY is handed a pointer to it.
    auto *pointX = valueField(u"valuePointX"_qs, 200, 530, -1e9, 1e9, 1000, 12);
    auto *pointY = valueField(u"valuePointY"_qs, 240, 530, -1e9, 1e9, 1000, 34);
    pointX->setStyle(QMTableEditableTextField::Left);
    pointY->setStyle(QMTableEditableTextField::Right);
    pointY->setLeftTextField(pointX);

    // Tables: a bright one with a selection, a dark one, with a read-only value field in a row.
    auto *model = new QStandardItemModel(8, 1, this);
    // Both tables below show this one model, but each view has its own selection model, so
    // selecting in one leaves the other alone.
    for (int row = 0; row < 8; ++row)
        model->setItem(row, 0, new QStandardItem(QStringLiteral("Row %1").arg(row)));
    auto *bright = add(u"tableBright"_qs, new QMTableView(this), 20, 60, 160, 150);
    bright->setModel(model);
    bright->setBright(true);
    bright->verticalHeader()->setDefaultSectionSize(17);
    bright->horizontalHeader()->setStretchLastSection(true);
    // Rows 2 to 4 make a block of neighbours and row 7 stands alone, so both kinds of selection
    // are on show. The selection model exists only after setModel(), hence the order.
    for (int row : {2, 3, 4, 7})
        bright->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    bright->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *dark = add(u"tableDark"_qs, new QMTableView(this), 200, 60, 160, 150);
    dark->setModel(model);
    dark->verticalHeader()->setDefaultSectionSize(17);
    dark->horizontalHeader()->setStretchLastSection(true);
    // The parent is the viewport, not the gallery, so the position below counts from the top of
    // the table's rows.
    auto *readOnly = new QMTableEditableTextField(dark->viewport());
    readOnly->setObjectName(u"valueReadOnly"_qs);
    readOnly->setEditable(false);
    // With rows 17 high, row 2 starts at 34. The field starts one pixel below that, at 35, and its
    // height of 16 ends it exactly where row 3 begins, at 51. A change to the section size above
    // needs the same change here.
    readOnly->setGeometry(100, 17 * 2 + 1, 40, 16);
    readOnly->setValue(7);
    // Entered by hand because add() is not used for this field; without the entry neither
    // control() nor geometryReport() would know it.
    m_controls[u"valueReadOnly"_qs] = readOnly;
    // Connected after setModel(), which gives the view its selection model. Setting another model
    // later would bring a new selection model, and this connection would stay with the old one.
    connect(dark->selectionModel(), &QItemSelectionModel::selectionChanged, this, [dark, report] {
        const QModelIndexList rows = dark->selectionModel()->selectedRows();
        // The value is the row number, or -1 when nothing is selected. With several rows selected
        // it is the first in the selection model's list, which need not be the topmost.
        report(u"tableDark"_qs, rows.isEmpty() ? -1 : rows.first().row());
    });

    auto *row = add(u"auxRowSelected"_qs, new QMAuxiliaryTableRowView(this), 380, 60, 160, 20);
    row->setSelected(true);
    row->setEmphasized(true);
    auto *rowSeparated = add(u"auxRowSeparated"_qs, new QMAuxiliaryTableRowView(this), 380, 82, 160, 20);
    rowSeparated->setDrawsRowSeparators(true);
    add(u"stripeBar"_qs, new QMStripeBarHeader(this), 380, 110, 160, 24);

    // The variables table's check boxes and text cells.
    int cellX = 380;
    // cellX runs on through both loops: the check boxes land at 380, 404 and 428, and the text
    // cells at 452 and 518. Adding a check box moves the text cells along by 24.
    for (auto [name, on, editable] : {std::tuple{u"varCheckOff"_qs, false, true}, std::tuple{u"varCheckOn"_qs, true, true},
                                      std::tuple{u"varCheckReadOnly"_qs, true, false}}) {
        auto *box = add(name, new QMTableCheckBoxButton(this), cellX, 145);
        box->setChecked(on);
        box->setIsEditable(editable);
        cellX += 24;
    }
    for (auto [name, editable] : {std::pair{u"varText"_qs, true}, std::pair{u"varTextReadOnly"_qs, false}}) {
        auto *host = add(name, new VariableTextCellHost(this), cellX, 145, 60, 18);
        host->cell.setTitle(u"Label"_qs);
        host->cell.setEditable(editable);
        cellX += 66;
    }

    // Scrollers.
    auto *left = add(u"scrollLeft"_qs, new QMShadowCutScroller(false, this), 560, 60);
    auto *right = add(u"scrollRight"_qs, new QMShadowCutScroller(true, this), 620, 60);
    for (QMShadowCutScroller *arrow : {left, right}) {
        // Each arrow gets its own counter, so its events carry 1, 2, 3 and so on. The count sits
        // behind a shared pointer because it must outlive this loop and be changed from a lambda
        // whose captures are const.
        auto count = std::make_shared<int>(0);
        arrow->setAction([report, count, arrow](QMShadowCutScroller *) { report(arrow->objectName(), ++*count); });
    }
    auto *scrollView = add(u"scrollView"_qs, new QMScrollView(this), 660, 60, 120, 100);
    auto *content = new QMFlippedView;
    // Content 400 high in a view 100 high leaves plenty to scroll vertically, while its width of
    // 100 is less than the view's 120.
    content->setFixedSize(100, 400);
    scrollView->setWidget(content);

    // Text fields with their steppers.
    auto *field = add(u"textField"_qs, new QMTextField(this), 20, 230, 80, 22);
    auto *stepper = add(u"textFieldStepper"_qs, new QMStepper(this), 102, 230);
    stepper->cell().setDefaultIncrement(0.5);
    field->setStepper(stepper);
    field->setDoubleValue(1.5);
    field->bindValue([report](double v) { report(u"textField"_qs, v); });
    auto *disabledField = add(u"textFieldDisabled"_qs, new QMTextField(this), 130, 230, 80, 22);
    auto *disabledStepper = add(u"textFieldDisabledStepper"_qs, new QMStepper(this), 212, 230);
    disabledField->setStepper(disabledStepper);
    disabledField->setDoubleValue(3);
    disabledField->setEnabled(false);
    auto *labelled = add(u"textFieldLabels"_qs, new QMTextField(this), 240, 230, 100, 22);
    labelled->setLabel(u"W"_qs);
    labelled->setRightLabel(u"pt"_qs);
    labelled->setDoubleValue(120);
    auto *shownStepper = add(u"stepper"_qs, new QMStepper(this), 360, 230);
    shownStepper->show();
    connect(shownStepper, &QMStepper::stepped, this, [report](double v) { report(u"stepper"_qs, v); });

    // Sliders.
    auto *horizontal = add(u"sliderHorizontal"_qs, new QMSlider(QMSlider::Horizontal, this), 20, 280, 160, 21);
    horizontal->setRange(0, 100);
    horizontal->setValue(30);
    auto *ticks = add(u"sliderTicks"_qs, new QMSlider(QMSlider::Horizontal, this), 20, 310, 160, 21);
    ticks->setRange(0, 100);
    ticks->setNumberOfTickMarks(5);
    ticks->setStopsOnTickMarks(true);
    ticks->setValue(50);
    auto *disabledSlider = add(u"sliderDisabled"_qs, new QMSlider(QMSlider::Horizontal, this), 20, 340, 160, 21);
    disabledSlider->setRange(0, 100);
    disabledSlider->setValue(70);
    disabledSlider->setEnabled(false);
    int x = 200;
    // x advances by 30, giving 200, 230 and 260, which ends the row before the dial at 300. The
    // first slider has no tick marks, so its position setting is only a filler for the tuple.
    for (auto [name, marks, position] : {std::tuple{u"sliderVertical"_qs, 0, QMSlider::TickMarksRight},
                                         std::tuple{u"sliderVerticalRight"_qs, 5, QMSlider::TickMarksRight},
                                         std::tuple{u"sliderVerticalLeft"_qs, 5, QMSlider::TickMarksLeft}}) {
        auto *vertical = add(name, new QMSlider(QMSlider::Vertical, this), x, 270, 21, 100);
        vertical->setRange(0, 100);
        vertical->setNumberOfTickMarks(marks);
        vertical->setTickMarkPosition(position);
        vertical->setValue(40);
        x += 30;
    }
    auto *dial = add(u"sliderCircular"_qs, new QMSlider(QMSlider::Circular, this), 300, 280, 32, 32);
    dial->setInfinite(true);
    auto *dialDisabled = add(u"sliderCircularDisabled"_qs, new QMSlider(QMSlider::Circular, this), 340, 280, 32, 32);
    dialDisabled->setValue(90);
    dialDisabled->setEnabled(false);
    // Only these three sliders send events. The vertical and disabled ones are still found by name
    // and listed in the geometry report.
    for (QMSlider *slider : {horizontal, ticks, dial})
        connect(slider, &QMSlider::valueChanged, this, [report, slider](double v) { report(slider->objectName(), v); });

    // Segments.
    auto *segments = new QMSegmentedControl(this);
    // Set before add(), so that the size hint is read with the segments in place; no width or
    // height is passed for this control.
    segments->setSegments({{30, u"One"_qs, {}, true}, {40, u"Two"_qs, {}, false}, {30, u"3"_qs, {}, false}});
    add(u"segmented"_qs, segments, 400, 280);
    connect(segments, &QMSegmentedControl::segmentSelected, this, [report](int i) { report(u"segmented"_qs, i); });
    auto *alignment = new QMAlignmentSegmentedControl(this);
    alignment->setSegments({{30, {}, {}, true}, {30, {}, {}, false}, {30, {}, {}, false}, {30, {}, {}, false}});
    add(u"segmentedAlignment"_qs, alignment, 400, 310);
    x = 560;
    for (const QString &side : {u"left"_qs, u"middle"_qs, u"right"_qs}) {
        auto *button = add(u"segmentButton-"_qs + side, new QMSegmentedButton(this), x, 280);
        button->setSegmentSide(side);
        button->setChecked(side == u"left"_qs);
        // Qt groups auto-exclusive buttons by parent. These three share the gallery as parent, so
        // checking one unchecks the one that was checked before.
        button->setAutoExclusive(true);
        x += 34;
    }
    x = 560;
    for (const QString &symbol : {u"settings"_qs, u"retina"_qs, u"add"_qs, u"subtract"_qs, u"export"_qs,
                                  u"codearea"_qs, u"libraryarea"_qs}) {
        auto *button = add(u"darkSegment-"_qs + symbol, new QMDarkSegmentedButton(this), x, 320);
        button->setSymbol(symbol);
        button->setSegmentSide(u"both"_qs);
        x += 34;
    }

    // Buttons.
    add(u"button"_qs, new QMButton(this), 20, 390)->setText(u"Button"_qs);
    auto *disabledButton = add(u"buttonDisabled"_qs, new QMButton(this), 110, 390);
    disabledButton->setText(u"Disabled"_qs);
    disabledButton->setEnabled(false);
    for (const QString &corner : {u"lt"_qs, u"rt"_qs, u"lb"_qs, u"rb"_qs}) {
        // The two letters give the cell in a 2 by 2 block: "lt" is column 0, row 0, at 200, 390,
        // and "rb" is column 1, row 1, at 224, 414.
        const int column = corner.startsWith(u'r') ? 1 : 0, row = corner.endsWith(u'b') ? 1 : 0;
        auto *button = add(u"corner-"_qs + corner, new QMRoundCornerButton(this), 200 + 24 * column, 390 + 24 * row);
        button->setCorner(corner);
        // The checked pair lies on a diagonal, so each row and each column shows one checked and
        // one unchecked corner.
        button->setChecked(corner == u"rb"_qs || corner == u"lt"_qs);
    }
    add(u"roundPlus"_qs, new QMRoundButton(this), 270, 390);
    add(u"roundMinus"_qs, new QMRoundButton(this), 292, 390)->setIsPlus(false);
    add(u"checkOff"_qs, new QMCheckBoxButton(this), 320, 390)->setText(u"Check"_qs);
    auto *checkOn = add(u"checkOn"_qs, new QMCheckBoxButton(this), 320, 410);
    checkOn->setText(u"Checked"_qs);
    checkOn->setChecked(true);
    auto *checkDisabled = add(u"checkDisabled"_qs, new QMCheckBoxButton(this), 320, 430);
    checkDisabled->setText(u"Disabled"_qs);
    checkDisabled->setEnabled(false);
    add(u"radioA"_qs, new QMRadioButton(this), 430, 390)->setText(u"First"_qs);
    auto *radioB = add(u"radioB"_qs, new QMRadioButton(this), 430, 410);
    radioB->setText(u"Second"_qs);
    radioB->setChecked(true);
    add(u"eyeClosed"_qs, new QMEyeButton(this), 540, 390);
    auto *eyeOpen = add(u"eyeOpen"_qs, new QMEyeButton(this), 564, 390);
    eyeOpen->setChecked(true);
    eyeOpen->setIsHovered(true);
    auto *eyeSelected = add(u"eyeSelected"_qs, new QMEyeButton(this), 588, 390);
    eyeSelected->setIsSelected(true);

    // A header that moves the divider of a split view.
    m_splitter = add(u"splitter"_qs, new QSplitter(Qt::Vertical, this), 640, 380, 160, 160);
    auto *upper = new QMFlippedView;
    auto *lower = new QWidget;
    m_splitter->addWidget(upper);
    m_splitter->addWidget(lower);
    // With no handle the two panes fill the whole height, 60 + 100 = 160, and there is nothing of
    // the splitter's own to grab; the header below does the moving.
    m_splitter->setHandleWidth(0);
    // Together with the minimum heights of 10, this keeps the divider between 10 and 150 in the
    // height of 160.
    m_splitter->setChildrenCollapsible(false);
    upper->setMinimumHeight(10);
    lower->setMinimumHeight(10);
    // A child of the lower pane at its top edge, so it travels with the divider it moves.
    auto *header = new QMHeaderButton(lower);
    header->setObjectName(u"header"_qs);
    header->setGeometry(0, 0, 160, 24);
    header->setSplitView(m_splitter);
    header->setIndex(0);
    m_controls[u"header"_qs] = header;
    m_splitter->setSizes({60, 100});
    connect(header, &QMHeaderButton::dividerMoved, this, [report](double position) { report(u"divider"_qs, position); });
    auto clicks = std::make_shared<int>(0);
    // A click carries no value of its own, so a running count is sent. Dragging reports under a
    // different name, "divider", which lets a reader tell the two apart.
    connect(header, &QAbstractButton::clicked, this, [report, clicks] { report(u"headerClick"_qs, ++*clicks); });

    // Plain views and lines.
    add(u"box"_qs, new QMBox(this), 20, 460, 120, 20);
    add(u"separator"_qs, new QMSeparator(this), 20, 490, 120, 10);
    add(u"darkLine"_qs, new QMDarkVerticalLine(this), 150, 460, 6, 40);
    add(u"lightLine"_qs, new QMLightHorizontalLine(this), 170, 460, 120, 6);

    // Cap and join icons.
    x = 320;
    // The loop relies on the enumerators from JoinMiter to CapRound having consecutive values; one
    // added between them gets a label of its own here, 34 further right.
    for (int icon = QMLineCapJoinIcons::JoinMiter; icon <= QMLineCapJoinIcons::CapRound; ++icon) {
        const auto kind = QMLineCapJoinIcons::Icon(icon);
        const qm::Image &image = QMLineCapJoinIcons::icon(kind);
        QPixmap pixmap = QPixmap::fromImage(qm::toQImage(image));
        // Without this, an image with more than one pixel per point would be drawn too large: at
        // scale 2, 48 by 24 pixels fill the 24 by 12 label.
        pixmap.setDevicePixelRatio(image.scale());
        auto *label = add(QMLineCapJoinIcons::name(kind), new QLabel(this), x, 470, 24, 12);
        label->setPixmap(pixmap);
        x += 34;
    }

    addTableControllers();
    addPickersAndWells();
    addPreviewsAndPopUps();
}

// Gives null for a name that was not registered. The pointer is borrowed, and entries are not
// removed when a widget is deleted, so use it only while the widget lives.
QWidget *ControlGallery::control(const QString &name) const
{
    const auto it = m_controls.find(name);
    return it == m_controls.end() ? nullptr : it->second;
}

QByteArray ControlGallery::geometryReport() const
{
    QByteArray out;
    // The map is ordered, so lines come out sorted by name, not in the order the controls were
    // added.
    for (const auto &[name, widget] : m_controls) {
        // Mapping the widget's own origin to the screen works for nested widgets too, such as the
        // header in the splitter. The result is meaningful only once the window has its place,
        // which is why main() waits after show() before asking.
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        out += QStringLiteral("geometry %1 %2 %3 %4 %5\n")
                   .arg(name)
                   .arg(at.x())
                   .arg(at.y())
                   .arg(widget->width())
                   .arg(widget->height())
                   .toUtf8();
    }
    return out;
}

void ControlGallery::addPickersAndWells()
{
    const auto report = [this](const QString &name, double value) {
        emit reported(QStringLiteral("event %1 %2").arg(name).arg(value, 0, 'g', 12));
    };
    // Kept in a member because the code below hands out plain pointers to the document and its
    // library.
    m_document = QMDocument::makeDocument();
    m_target = std::make_unique<QMObjectController>();
    // Both values are stored before the observer is attached, so these first assignments produce
    // no fontSize event.
    m_target->setValueForKey(QMValueBox<QMFont>::box(QMFont::defaultFont()), QStringLiteral("font"));
    m_target->setValueForKey(12.0, QStringLiteral("fontSize"));
    m_target->observeBindingPath(QStringLiteral("fontSize"), [this, report] {
        // The size is read back from the target and not from the pop-up, so the event shows what
        // actually arrived through the binding.
        report(u"fontSize"_qs, m_target->valueForKey(QStringLiteral("fontSize")).toDouble());
    });

    // Font selection: family, face, size.
    auto *family = add(u"fontFamily"_qs, new QMFontFamilyPopUpButton(this), 20, 580, 150, 22);
    auto *face = add(u"fontFace"_qs, new QMFontFacePopUpButton(this), 180, 580, 110, 22);
    auto *size = add(u"fontSize"_qs, new QMFontSizePopUpButton(this), 300, 580, 100, 22);
    // Where the family menu's items are once it is open, for the end-to-end test's pointer.
    connect(family, &QMPopUpButton::menuOpened, this, [this](QMenu *menu) {
        // The wait gives the menu time to be laid out and placed before its items are measured.
        // With the menu as context object, the timer's call is dropped if the menu is destroyed
        // first.
        QTimer::singleShot(200, menu, [this, menu] {
            for (QAction *item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                const QRect r = menu->actionGeometry(item);
                const QPoint at = menu->mapToGlobal(r.topLeft());
                // Fields are parted by spaces, so spaces are taken out of the item's text: "Some
                // Font" is reported as fontFamily:SomeFont. No newline is added, unlike in
                // geometryReport(), because the receiver in main() ends each reported line itself.
                emit reported(QStringLiteral("geometry fontFamily:%1 %2 %3 %4 %5")
                                  .arg(QString(item->text()).remove(QLatin1Char(' ')))
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(r.width())
                                  .arg(r.height()));
            }
        });
    });
    auto *fonts = new QMFontSelectionController(this);
    // The controller gets its pop-ups before it is bound to a font. The size pop-up has a binding
    // of its own to fontSize, the only key observed here, so a change to font alone sends no
    // event.
    fonts->setPopUps(family, face, size);
    size->bind(m_target.get(), QStringLiteral("fontSize"));
    fonts->bind(m_target.get(), QStringLiteral("font"));

    // A library menu: a colour derived twice, a name too long for a menu, gradients and images.
    QMLibrary *library = m_document->library();
    const auto color = [&](const char *name, qm::Color value) {
        return QMColor::colorWithName(QString::fromLatin1(name), value, library);
    };
    auto sea = color("Sea", qm::Color{0.1, 0.4, 0.7, 1});
    auto shallows = color("Shallows", qm::Color{0.3, 0.6, 0.8, 1});
    auto foam = color("Foam", qm::Color{0.8, 0.9, 1, 1});
    auto longName = color("A colour whose name is far too long to be shown whole in any menu of this kit", qm::Color{1, 0.5, 0, 1});
    // The colours already in the library are copied, extended and set back as a whole, so they
    // stay beside the four new ones.
    QMLibraryItemList colors = library->colors();
    colors.insert(colors.end(), {sea, shallows, foam, longName});
    library->setColors(colors);
    // This makes a chain of three, Foam from Shallows from Sea, so the menu has a colour at two
    // removes from its root.
    shallows->setParentColor(sea);
    foam->setParentColor(shallows);
    // If no gradient could be made, the library's gradients are left as they were.
    if (auto ramp = QMGradient::gradientWithName(QStringLiteral("Ramp"), {sea, foam}, {0, 1}, library))
        library->setGradients({ramp});
    library->setImages({QMImage::imageWithName(QStringLiteral("Logo"), library)});
    // Passes the menu's callback on to a std::function, so the handler can be a lambda. Calling it
    // while chosen is empty would throw, so chosen is filled before the menu is built.
    struct LibraryReport : QMLibraryMenuTarget {
        std::function<void(QAction *)> chosen;
        void menuDidChangeSelection(QAction *item) override { chosen(item); }
    };
    auto *libraryTarget = new LibraryReport;
    // The value is the item's indentation level, not its index, so different items on the same
    // level report the same number.
    libraryTarget->chosen = [report](QAction *item) { report(u"libraryItem"_qs, QMLibraryMenus::indentationLevel(item)); };
    QMLibraryMenus::Contents contents;
    contents.includeNullItem = true;
    contents.nullItemTitle = QStringLiteral("No Color");
    contents.includeColors = true;
    contents.includeGradients = true;
    contents.includeImages = true;
    auto *libraryButton = add(u"libraryMenu"_qs, new QMPopUpButton(this), 420, 580, 140, 22);
    QMenu *libraryMenu = QMLibraryMenus::menuWithLibrary(library, libraryTarget, contents);
    libraryMenu->setObjectName(u"libraryMenuItems"_qs);
    libraryButton->setMenu(libraryMenu);
    libraryButton->selectItemAtIndex(0);
    // The target is a plain object without a parent, so its lifetime is tied to the button: it
    // stays as long as the button and is deleted with it.
    connect(libraryButton, &QObject::destroyed, [libraryTarget] { delete libraryTarget; });

    // The popover, opened by a button, closed by a click outside.
    auto *popoverButton = add(u"popoverButton"_qs, new QMButton(this), 580, 580, 90, 22);
    popoverButton->setText(u"Popover"_qs);
    auto *popover = new QMPopover(this);
    auto *content = new QWidget;
    content->resize(200, 100);
    popover->setContentWidget(content);
    // Entered by hand, since add() would give it a fixed place, while the popover is positioned
    // relative to its button when shown.
    m_controls[u"popover"_qs] = popover;
    popover->popoverDidShow = [report] { report(u"popover"_qs, 1); };
    popover->popoverDidClose = [report] { report(u"popover"_qs, 0); };
    connect(popoverButton, &QAbstractButton::clicked, this, [popoverButton, popover] {
        popover->showRelativeToRect(popoverButton->rect(), popoverButton, Qt::TopEdge);
    });

    // Header-bar, plain and memory-management pop-ups.
    using qmtest::menuOf;
    auto *dark = add(u"darkPopUp"_qs, new QMDarkPopUpButton(this), 20, 620, 100, 24);
    dark->setMenu(menuOf({{"iOS", 0}, {"OS X", 1}}));
    dark->selectItemAtIndex(0);
    auto *plain = add(u"plainPopUp"_qs, new QMPlainPopUpButton(this), 140, 620, 120, 20);
    plain->setMenu(menuOf({{"Fit Width", 0}, {"Actual Size", 1}}));
    plain->selectItemAtIndex(0);
    auto *memory = add(u"memoryPopUp"_qs, new QMMemoryManagementPopUpButton(this), 280, 620, 105, 22);
    memory->setMenu(menuOf({{"Retain Release", 0}, {"ARC", 1}}));
    memory->setMemoryManagement(0);

    // The symbol pop-up with a provider that is no longer valid.
    auto desk = m_document->desks().front();
    auto badge = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(badge);
    badge->setName(QStringLiteral("Badge"));
    auto *symbol = add(u"symbolPopUp"_qs, new QMSymbolPopUpButton(this), 400, 620, 130, 22);
    symbol->setDocument(m_document.get());
    // Only the desk's first canvas is listed as valid, while the ID chosen next is the badge's.
    // This shows the invalid state only if the desk already held a canvas before the badge was
    // added; otherwise the badge itself would be the first.
    symbol->setValidSymbolProviders({desk->canvases().front()});
    symbol->setSymbolProviderID(badge->symbolProviderID());

    // Wells and the resizing springs.
    auto *swatch = add(u"colorButton"_qs, new QMColorButton(this), 550, 620, 40, 30);
    swatch->setColor(qm::Color{1, 0, 0, 0.5});
    auto *compare = add(u"colorPreview"_qs, new QMColorPreviewView(this), 790, 600, 60, 24);
    compare->setColorB(qm::Color{0.1, 0.4, 0.7, 1});
    auto *colorWell = add(u"colorWell"_qs, new QMColorWell(this), 790, 640, 40, 24);
    colorWell->setColor(qm::Color{0.8, 0.9, 1, 1});
    colorWell->setAcceptClick(true);
    auto *well = add(u"imageWell"_qs, new QMImageView(this), 600, 610, 60, 60);
    connect(well, &QMImageView::activated, this, [report] { report(u"imageWell"_qs, 1); });
    auto *springs = add(u"springs"_qs, new QMStringButtonView(this), 690, 600, 80, 80);
    springs->rightButton()->setState(QMStringButton::On);
    springs->widthButton()->setState(QMStringButton::Mixed);
    springs->setRotation(30);
    for (QMStringButton *button : {springs->leftButton(), springs->rightButton(), springs->topButton(),
                                   springs->bottomButton(), springs->widthButton(), springs->heightButton()})
        connect(button, &QMStringButton::clicked, this,
                [report, button, springs] {
                    // The value tells which button was clicked, not its new state: left 0, right
                    // 1, top 2, bottom 3, width 4, height 5. This list must hold every button
                    // connected in the loop above, since one that is absent would be reported as
                    // 6.
                    const QMStringButton *order[] = {springs->leftButton(), springs->rightButton(), springs->topButton(),
                                                     springs->bottomButton(), springs->widthButton(), springs->heightButton()};
                    report(u"spring"_qs, double(std::find(std::begin(order), std::end(order), button) - std::begin(order)));
                });
}
