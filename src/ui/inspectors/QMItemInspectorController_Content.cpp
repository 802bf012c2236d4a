#include "ui/inspectors/QMItemInspectorController.h"

#include <algorithm>
#include <utility>

#include <QSignalBlocker>

#include "ui/controls/QMBinding.h"
#include "ui/controls/QMSegmentedControl.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/QMInspectorView.h"

int QMItemInspectorController::addContentControls()
{
    const QString &id = m_identifier;
    // The control is usable only while the boolean key holds for every inspected object.
    const auto enableWhen = [this](QWidget *control, const QString &key) {
        addBinding(control, key, [](QWidget *c, const qm::Value &value) { c->setEnabled(value.toBool()); },
                   booleanBindingOptions(), [](QWidget *, QMBinding *) {});
    };
    // Segments titled by their labels, standing for these values of the key; none is selected
    // while the objects differ.
    const auto addLabelSegments = [this](const QString &key, const QStringList &labels, std::vector<int> modelValues, int y) {
        auto *segments = new QMSegmentedControl(m_view);
        segments->setObjectName(key);
        segments->setProperty("qmGeometryName", key);
        const double width = 228.0 / double(labels.size());
        std::vector<QMSegmentedControl::Segment> list(std::size_t(labels.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].width = width;
            list[i].label = labels[qsizetype(i)];
        }
        segments->setSegments(std::move(list));
        segments->setGeometry(16, y, 232, 22);
        bindSegmentsToValues(segments, key, std::move(modelValues));
        return segments;
    };

    if (id == QLatin1String("QMControlPointInspector")) {
        // The selected points of the bezier being edited, in display coordinates.
        addNumberField(QStringLiteral("X"), QStringLiteral("displayControlPointX"), 16, 8, 110);
        addNumberField(QStringLiteral("Y"), QStringLiteral("displayControlPointY"), 134, 8, 110);
        return 36;
    }
    if (id == QLatin1String("QMTextContentInspector")) {
        addTextField(QStringLiteral("text"), 16, 8, 228)->setProperty("qmGeometryName", QStringLiteral("text"));
        return 36;
    }
    if (id == QLatin1String("QMFillGradientInspector")) {
        // The model numbers the layouts angle 0, radial 1, two-point 2.
        addLabelSegments(QStringLiteral("fillGradientType"),
                         {QStringLiteral("Angle"), QStringLiteral("Radial"), QStringLiteral("Two-Point")}, {0, 1, 2}, 8);
        enableWhen(addNumberField(QStringLiteral("A"), QStringLiteral("fillGradientAngle"), 16, 36, 110),
                   QStringLiteral("hasAngleGradientAsFill"));
        enableWhen(addNumberField(QStringLiteral("R1"), QStringLiteral("fillGradientStartRadius"), 16, 62, 110),
                   QStringLiteral("hasRadialGradientAsFill"));
        enableWhen(addNumberField(QStringLiteral("R2"), QStringLiteral("fillGradientEndRadius"), 134, 62, 110),
                   QStringLiteral("hasRadialGradientAsFill"));
        // Only a gradient fill has a layout to edit.
        enableWhen(m_view, QStringLiteral("isFillGradient"));
        return 90;
    }
    if (id == QLatin1String("QMFillPatternInspector")) {
        // The model numbers the placements once 0, tiled with the shape 1, tiled with the canvas 2.
        addLabelSegments(QStringLiteral("fillPatternType"),
                         {QStringLiteral("Once"), QStringLiteral("Tile Shape"), QStringLiteral("Tile Canvas")}, {0, 1, 2}, 8);
        addNumberField(QStringLiteral("X"), QStringLiteral("displayFillPatternOffsetX"), 16, 36, 110);
        addNumberField(QStringLiteral("Y"), QStringLiteral("displayFillPatternOffsetY"), 134, 36, 110);
        enableWhen(m_view, QStringLiteral("isFillPattern"));
        return 64;
    }
    if (id == QLatin1String("QMStylebookInspector")) {
        // The names the Stylebook's code is generated with.
        const std::pair<const char *, const char *> rows[] = {
            {"Name", "stylebookName"}, {"Project", "projectName"}, {"Author", "authorName"}, {"Company", "companyName"}};
        int y = 8;
        for (const auto &[caption, key] : rows) {
            addCaption(QString::fromLatin1(caption), 16, y + 3, 52);
            addTextField(QString::fromLatin1(key), 70, y, 174)->setProperty("qmGeometryName", QString::fromLatin1(key));
            y += 26;
        }
        return y + 2;
    }
    return 0;
}
