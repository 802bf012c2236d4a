#pragma once

#include <functional>
#include <vector>

#include "graphics/handles/QMDynamicMagnet.h"
#include "graphics/handles/QMStaticMagnet.h"

class QMModelViewTransformer;
class QMStaticMagnetIndex;

// The snapping engine (no state). For one dynamic magnet and the static magnets of an
// operation it finds the best target within reach (higher priority first, then the
// nearest, earlier ones keeping ties), aligns the magnet to it, applies the pixel grid last
// and marks every target the result lies on as used, for drawing.
//
// Modifier keys, sampled per call: Shift enables the proportional lines and crosses,
// Control (Meta on this platform) toggles the pixel grid and Command (Ctrl here) the guides
// against the document's settings, Option (Alt) halves the pixel grid.
class QMMagnetController {
public:
    enum ModifierFlag : unsigned {
        ShiftKey = 1u << 0,
        ControlKey = 1u << 1,
        OptionKey = 1u << 2,
        CommandKey = 1u << 3,
    };
    using ModifierFlagsProvider = std::function<unsigned()>;
    // The current modifier state: what the provider answers (the interface installs one that
    // reads the live keyboard state); none without a provider.
    static unsigned currentModifierFlags();
    // Replaces where the modifier state comes from (tests, recorded input); an empty
    // provider restores the default. Returns the previous one.
    static ModifierFlagsProvider setModifierFlagsProvider(ModifierFlagsProvider provider);

    // The aligned magnet, or the given one when nothing attracts it.
    static QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet,
                                                     const QMStaticMagnet::List &staticMagnets, bool usePixelGrid,
                                                     bool useGuides, const QMModelViewTransformer &transformer);
    // The full snap. distance: the winner's score (priority × 10000 − view distance),
    // negative infinity when none; bestStaticMagnet: the winner, or the pixel grid when only
    // it acted, or none.
    static QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet,
                                                     const QMStaticMagnet::List &staticMagnets, bool usePixelGrid,
                                                     bool useGuides, const QMModelViewTransformer &transformer,
                                                     double *distance, QMStaticMagnet::Ptr *bestStaticMagnet);
    // The same snap through the index of a drag's targets: the same result, asking only the
    // targets near the magnet.
    static QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet, const QMStaticMagnetIndex &index,
                                                     bool usePixelGrid, bool useGuides,
                                                     const QMModelViewTransformer &transformer);
    // Several dynamic magnets competing for one snap: true with the one that snapped best and
    // its aligned form; false (outputs untouched) for empty collections.
    static bool alignDynamicMagnets(const std::vector<QMDynamicMagnet::Ptr> &dynamicMagnets,
                                    const QMStaticMagnet::List &staticMagnets, bool usePixelGrid, bool useGuides,
                                    const QMModelViewTransformer &transformer, QMDynamicMagnet::Ptr *originalMagnet,
                                    QMDynamicMagnet::Ptr *alignedMagnet);
    // Whether the magnet is switched off now: the pixel grid when usePixelGridByDefault
    // equals the Control key (or, ignoring the keyboard, when it is off); guides when
    // useGuidesByDefault equals the Command key (or is off); Shift-only magnets (proportional
    // lines, crosses and crossings made from them) while Shift is up, unless ignoring it.
    static bool shouldSuppressMagnet(QMStaticMagnet &magnet, bool usePixelGridByDefault, bool useGuidesByDefault,
                                     bool ignoreKeyboardSwitch = false);
    // New static magnets at the crossings of the given ones, living for one snap.
    static QMStaticMagnet::List intersectionsOfMagnets(const QMStaticMagnet::List &magnets);
    // By priority, highest first; equal priorities keep their order.
    static QMStaticMagnet::List sortMagnets(const QMStaticMagnet::List &magnets);

    // Candidates beyond this count are not scanned.
    static constexpr std::size_t kMaximumCandidates = 100;

private:
    static QMDynamicMagnet::Ptr snap(const QMDynamicMagnet::Ptr &magnet, const QMStaticMagnet::List &staticMagnets,
                                     const QMStaticMagnetIndex *index, bool usePixelGrid, bool useGuides,
                                     const QMModelViewTransformer &transformer, double *distance,
                                     QMStaticMagnet::Ptr *bestStaticMagnet);
};
