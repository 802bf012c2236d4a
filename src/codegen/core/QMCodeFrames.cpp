// Frames in generated code: which graphics depend on which frames, relative to which frame or
// group each graphic's geometry is written, which frames and groups the code needs, how they
// nest, and which plain groups fold into the frame around them.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <QHash>

#include "codegen/core/QMCode.h"
#include "document/QMCanvas.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"

namespace {

bool isExactly(const QMGraphic *graphic, QLatin1StringView className)
{
    return graphic && graphic->archiveClassName() == className;
}

constexpr QLatin1StringView kFrame("QMFrame");
constexpr QLatin1StringView kGroup("QMGroup");
constexpr QLatin1StringView kBezier("QMBezier");

// Orders (key, place) pairs by key alone, for equal_range with a key.
struct FrameIndexByKey {
    bool operator()(const std::pair<std::uint64_t, size_t> &entry, std::uint64_t key) const
    {
        return entry.first < key;
    }
    bool operator()(std::uint64_t key, const std::pair<std::uint64_t, size_t> &entry) const
    {
        return key < entry.first;
    }
};

} // namespace

QMCode::Graphics QMCode::allGraphicsDependingOnSomeOfFrames(const Graphics &frames) const
{
    Graphics result;
    if (!m_canvas)
        return result;
    GraphicListMap dependents;
    for (const GraphicPtr &graphic : m_canvas->allNonHiddenGraphics()) {
        if (isExactly(graphic.get(), kBezier))
            for (const std::uint64_t frame : static_cast<QMBezier &>(*graphic).keysOfFrameToControlPointDictionary())
                dependents[frame].push_back(graphic);
        if (QMGraphic *container = graphic->autoresizingFrameIgnoringAutoresizingInProgress())
            dependents[container->key()].push_back(graphic);
    }
    // Frames nest as a tree (a frame takes only smaller frames); expanding each frame once
    // keeps a damaged document from looping.
    Graphics work = frames;
    KeySet expanded;
    while (!work.empty()) {
        const GraphicPtr frame = work.back();
        work.pop_back();
        if (!frame || expanded.contains(frame->key()))
            continue;
        expanded.insert(frame->key());
        const auto found = dependents.constFind(frame->key());
        if (found == dependents.constEnd())
            continue;
        for (const GraphicPtr &dependent : *found) {
            result.push_back(dependent);
            if (isExactly(dependent.get(), kFrame))
                work.push_back(dependent);
        }
    }
    return result;
}

void QMCode::updateUsedFrames()
{
    fillFrameMaps(ownSetUp());
}

std::shared_ptr<const QMCode::SetUp> QMCode::setUpWithFreshFrameMaps(const SetUp &kept)
{
    // Everything as kept (shared, not copied) but the frame maps, which are filled afresh.
    auto setUp = std::make_shared<SetUp>(kept);
    fillFrameMaps(*setUp);
    return setUp;
}

void QMCode::fillFrameMaps(SetUp &setUp)
{
    const auto selected = [&setUp](const QMGraphic *graphic) {
        return graphic && setUp.selectedGraphics.contains(graphic);
    };
    // Filled from nothing, whatever maps the set-up held before.
    const SetUp none;
    setUp.frameOfGraphic = none.frameOfGraphic;
    setUp.optimizedFrameForFrame = none.optimizedFrameForFrame;
    setUp.optimizedUsedFrames = none.optimizedUsedFrames;
    setUp.rootFrames = none.rootFrames;
    setUp.childrenOfFrame = none.childrenOfFrame;
    setUp.groupsOptimizedAway = none.groupsOptimizedAway;
    setUp.hasFrameMaps = true;
    const Graphics &frames = setUp.frames;
    // 1. The container of every graphic, and what its code needs.
    GraphicSet used;
    // The places of the frames by key, so a bezier looks up the few frames it names rather
    // than walking every frame of the canvas.
    std::vector<std::pair<std::uint64_t, size_t>> frameIndexes;
    frameIndexes.reserve(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        frameIndexes.emplace_back(frames[i]->key(), i);
    std::sort(frameIndexes.begin(), frameIndexes.end());
    std::vector<size_t> named;
    for (const GraphicPtr &graphic : setUp.graphics) {
        if (isExactly(graphic.get(), kBezier) && graphic->frameCompatibility() == 2) {
            named.clear();
            for (const std::uint64_t frame : static_cast<QMBezier &>(*graphic).keysOfFrameToControlPointDictionary()) {
                auto [first, last] = std::equal_range(frameIndexes.begin(), frameIndexes.end(), frame,
                                                      FrameIndexByKey());
                for (; first != last; ++first)
                    named.push_back(first->second);
            }
            // In the frames' order, as a walk over them would insert them.
            std::sort(named.begin(), named.end());
            for (const size_t index : named)
                used.insert(frames[index]);
        }
        // A frame that clips a group is named by the clip, so it is declared even when
        // nothing resizes with it.
        if (isExactly(graphic.get(), kGroup))
            if (QMGraphic *clip = static_cast<QMGroup &>(*graphic).clip(); isExactly(clip, kFrame) && selected(clip))
                used.insert(pointerOf(clip));
        const GraphicPtr container = pointerOf(graphic->autoresizingFrameIgnoringAutoresizingInProgress());
        if (container) {
            setUp.frameOfGraphic.insert(graphic->key(), container);
            used.insert(container);
        } else {
            setUp.frameOfGraphic.remove(graphic->key());
        }
    }

    // 2. The effective frame of every selected group and frame: plain groups fold into the
    // frame or group around them unless they need a transformation or resize on their own.
    for (const GraphicPtr &frame : frames) {
        GraphicPtr current = frame;
        bool transformed = false;
        // Each step moves to an enclosing container; a tree that somehow holds a cycle ends the
        // walk where it closes.
        KeySet visited;
        while (isExactly(current.get(), kGroup) && !visited.contains(current->key())) {
            visited.insert(current->key());
            auto *group = static_cast<QMGroup *>(current.get());
            if (group->needsTransformation()) {
                transformed = true;
                break;
            }
            const GraphicPtr container = setUp.frameOfGraphic.value(current->key());
            bool fold = !container || !selected(container.get()) || isExactly(container.get(), kGroup);
            if (!fold) {
                const bool anchoredTopLeft = !group->flexibleMinX() && group->flexibleMaxX() && group->flexibleMinY()
                                             && !group->flexibleMaxY();
                fold = anchoredTopLeft
                       && (group->frameCompatibility() == 1 || (!group->flexibleWidth() && !group->flexibleHeight()));
            }
            if (!fold)
                break;
            setUp.groupsOptimizedAway.insert(current->key());
            current = container;
        }
        if (!transformed && current && selected(current.get()))
            setUp.optimizedFrameForFrame.insert(frame->key(), current);
        else
            setUp.optimizedFrameForFrame.remove(frame->key());
    }

    // 3. Graphics are written relative to the effective frame of their container.
    for (const GraphicPtr &graphic : setUp.graphics) {
        const GraphicPtr container = setUp.frameOfGraphic.value(graphic->key());
        const GraphicPtr effective = container ? setUp.optimizedFrameForFrame.value(container->key()) : nullptr;
        if (effective)
            setUp.frameOfGraphic.insert(graphic->key(), effective);
        else
            setUp.frameOfGraphic.remove(graphic->key());
    }

    // 4. The frames and groups the code needs.
    for (const GraphicPtr &frame : used)
        if (const GraphicPtr effective = setUp.optimizedFrameForFrame.value(frame->key()))
            setUp.optimizedUsedFrames.insert(effective);

    // 5. Their nesting, visited from last to first.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        const GraphicPtr &frame = *it;
        if (!setUp.optimizedUsedFrames.contains(frame))
            continue;
        if (QMGraphic *parent = setUp.frameOfGraphic.value(frame->key()).get())
            setUp.childrenOfFrame[parent->key()].push_back(frame);
        else
            setUp.rootFrames.push_back(frame);
    }
}

QMGraphic *QMCode::frameOfGraphic(const QMGraphic &graphic) const
{
    QMGraphic *frame = m_setUp->frameOfGraphic.value(graphic.key()).get();
    noteFrameRead(frame);
    return frame;
}

QMGraphic *QMCode::optimizedFrameForFrame(const QMGraphic &frame) const
{
    QMGraphic *optimized = m_setUp->optimizedFrameForFrame.value(frame.key()).get();
    // Without an effective frame the text reads neither: the set-up, which the cache compares
    // whole, says so. A flat canvas's root would otherwise tie every bezier to any edit.
    if (optimized) {
        noteFrameRead(&frame);
        noteFrameRead(optimized);
    }
    return optimized;
}

void QMCode::noteFrameRead(const QMGraphic *frame) const
{
    if (m_recording && frame)
        m_recording->frameKeys.push_back(frame->key());
}

const QMCode::Graphics *QMCode::childrenOfFrame(const QMGraphic &frame) const
{
    const auto found = m_setUp->childrenOfFrame.constFind(frame.key());
    return found == m_setUp->childrenOfFrame.constEnd() ? nullptr : &*found;
}
