#pragma once

#include <optional>
#include <vector>

#include <QString>

// Where the shown sections of the inspector go: one column 260 points wide, sections with
// equal names in a row forming one box. Active views stack top-down; an inactive one stays
// in the list but takes no room. Pure, so its rules test without widgets.
class QMInspectorLayout {
public:
    static constexpr double kWidth = 260;
    static constexpr double kBottomMargin = 12; // under the last view of a box
    static constexpr double kHeaderOverlap = 4; // a view under an active collapsible header

    struct Section {
        QString sectionName;
        bool collapsibleHeader = false;
        bool active = false;
        double desiredHeight = 0;
    };
    struct Placement {
        bool drawSeparator = false; // starts a box that is not the first
        bool isLastInBox = false;
        double y = 0;
        double height = 0;
        double alpha = 0;
        double offset = 0;                // height of the active views below it in its box
        std::optional<double> boxHeight;  // none: the view keeps what it had (inactive views)
    };
    struct Result {
        std::vector<Placement> placements;
        double height = 0; // the column's
    };

    static Result layout(const std::vector<Section> &sections);
};
