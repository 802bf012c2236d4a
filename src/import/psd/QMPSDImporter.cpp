#include "import/psd/QMPSDImporter.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>

#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMRectangularGraphic.h"
#include "import/QMData.h"
#include "import/QMUniformTypes.h"
#include "import/psd/QMPhotoshopBlending.h"
#include "import/psd/QMPhotoshopChannel.h"
#include "import/psd/QMPhotoshopDocument.h"
#include "platform/Image.h"

namespace {

// The CGBlendMode number of source-atop: clipped layers draw only where their base has coverage.
constexpr int kSourceAtopBlendMode = 20;

// The graphic and all it holds.
std::size_t countOfGraphicsIn(const QMGraphic &graphic)
{
    std::size_t count = 1;
    if (const QMGroup *group = graphic.asGroup()) {
        for (const auto &member : group->shapesAndGroups())
            count += countOfGraphicsIn(*member);
        for (const auto &frame : group->frames())
            count += countOfGraphicsIn(*frame);
    }
    return count;
}

} // namespace

QString QMPSDImporter::mainUTI()
{
    return QMUniformTypes::photoshop();
}

void QMPSDImporter::registerImporterClass()
{
    QMImporter::registerImporterClass({
        className(),
        {},
        1,
        mainUTI(),
        {},
        [](const QByteArray &data, const QString &type, QMDocument &document) -> QMImporter::Ptr {
            return std::make_shared<QMPSDImporter>(data, type, document);
        },
    });
}

QMPSDImporter::QMPSDImporter(const QByteArray &data, const QString &type, QMDocument &document)
    : QMImporter(data, type, document)
{
}

QMPSDImporter::~QMPSDImporter() = default;

void QMPSDImporter::setup()
{
    try {
        m_PSD = std::make_unique<QMPhotoshopDocument>(data());
    } catch (const QMDataRangeError &error) {
        registerImportFailure(QStringLiteral("Document appears to be damaged: %1 could not be read.")
                                  .arg(QString::fromStdString(error.what())));
        return;
    }
    const QString damaged = m_PSD->failureReason().isEmpty()
                                ? QStringLiteral("Document appears to be damaged.")
                                : QStringLiteral("Document appears to be damaged: %1.").arg(m_PSD->failureReason());
    // A header that fails before its colour mode is damage, not a colour mode.
    if (!m_PSD->properties().contains(QStringLiteral("color_mode")))
        registerImportFailure(damaged);
    else if (!m_PSD->isRGB())
        registerImportFailure(QStringLiteral("Color modes other than RGB are not supported"));
    else if (!m_PSD->isSupportedDepth())
        registerImportFailure(QStringLiteral("Bit depths other than 8, 16 and 32 bits per channel are not supported"));
    else if (!m_PSD->isValid())
        registerImportFailure(damaged);
}

qm::Size QMPSDImporter::size() const
{
    return m_PSD ? m_PSD->size() : qm::Size();
}

bool QMPSDImporter::wantsCanvas() const
{
    return m_PSD && !m_PSD->getLayers().empty();
}

bool QMPSDImporter::import()
{
    if (!m_PSD)
        return false;
    const auto &layers = m_PSD->getLayers();
    if (layers.empty())
        return importBitmapFallback();
    if (!currentCanvas())
        return false;
    // The canvas's members and those of each open group gather in lists and join their group
    // when it closes: a clipping group then takes its base's place before later layers join.
    std::vector<Level> levels(1);
    // The layers above a group that are clipped to it need the group as their base.
    const auto isClipBase = [&](std::size_t index) {
        return index + 1 < layers.size() && layers[index + 1]->clipping() != 0 &&
               !layers[index + 1]->isSectionDivider();
    };
    // What lies below a pass-through group depends on the groups around it, whose records
    // come after it.
    std::vector<std::size_t> closerOf(layers.size(), layers.size());
    std::vector<std::size_t> opened;
    for (std::size_t index = 0; index < layers.size(); ++index) {
        if (!layers[index]->isSectionDivider())
            continue;
        if (layers[index]->sectionDividerType() == 3) {
            opened.push_back(index);
        } else if (!opened.empty()) {
            closerOf[opened.back()] = index;
            opened.pop_back();
        }
    }
    m_backdropGraphics = m_backdropsLeftOut = 0;
    // Groups opened past kMaxGroupDepth add no level: their layers join the deepest group.
    std::size_t flattened = 0;
    std::size_t pixelShapes = 0;
    for (std::size_t index = 0; index < layers.size(); ++index) {
        const auto &layer = layers[index];
        if (layer->isSectionDivider()) {
            const bool opens = layer->sectionDividerType() == 3;
            if (opens && levels.size() <= kMaxGroupDepth) {
                Level level;
                level.group = createGroupWithName(QString());
                if (const std::size_t closer = closerOf[index]; closer < layers.size()) {
                    level.record = layers[closer].get();
                    level.takesPartInClipping = level.record->clipping() != 0 || isClipBase(closer);
                }
                levels.push_back(std::move(level));
            } else if (opens || flattened > 0) {
                flattened += opens ? 1 : -1;
                processClippingLayer(levels.back());
                levels.back().base = nullptr;
            } else {
                if (levels.size() < 2)
                    throw QMPhotoshopDamagedError("a group closes that was never opened");
                processClippingLayer(levels.back());
                const Graphics handed = closeGroup(levels, layer.get(), isClipBase(index));
                Level &outside = levels.back();
                // A group clipped to the layer below it joins that layer's clipped graphics.
                if (layer->clipping() != 0) {
                    if (outside.base)
                        outside.clipped.insert(outside.clipped.end(), handed.begin(), handed.end());
                } else {
                    processClippingLayer(outside);
                    outside.base = handed.size() == 1 ? handed.front() : nullptr;
                }
            }
        } else if (std::shared_ptr<QMGraphic> graphic = graphicForLayer(*layer)) {
            m_layerOfGraphic[graphic.get()] = layer.get();
            if (layer->isDrawnFromPixelsForMask())
                ++pixelShapes;
            Level &level = levels.back();
            level.members.push_back(graphic);
            if (layer->clipping() != 0) {
                // Without a base below it in its group the layer stays unclipped where it is.
                if (level.base)
                    level.clipped.push_back(graphic);
            } else {
                processClippingLayer(level);
                level.base = graphic;
            }
        } else {
            continue;
        }
        if (isCancelled())
            return false;
    }
    // Groups the file leaves open keep their layers.
    for (; levels.size() > 1; closeGroup(levels, nullptr, false))
        processClippingLayer(levels.back());
    processClippingLayer(levels.front());
    addGraphicsToCanvas(levels.front().members);
    if (m_backdropsLeftOut > 0)
        registerIssue(QMImportIssue(
            QMImportIssue::Warning, QMImportIssue::unsupportedFeature(), title(), QString(),
            (m_backdropsLeftOut == 1
                 ? QStringLiteral("1 translucent pass-through group blends only among its own layers: what lies "
                                  "below it was too much to copy.")
                 : QStringLiteral("%1 translucent pass-through groups blend only among their own layers: what lies "
                                  "below them was too much to copy.")
                       .arg(m_backdropsLeftOut))));
    if (pixelShapes > 0)
        registerIssue(QMImportIssue(QMImportIssue::Warning, QMImportIssue::unsupportedFeature(), title(), QString(),
                                    (pixelShapes == 1
                                         ? QStringLiteral("1 shape or fill layer came in as pixels because of its "
                                                          "layer mask.")
                                         : QStringLiteral("%1 shape or fill layers came in as pixels because of "
                                                          "their layer masks.")
                                               .arg(pixelShapes))));
    return true;
}

std::shared_ptr<QMGraphic> QMPSDImporter::graphicForLayer(const QMPhotoshopLayer &layer)
{
    // The library items the conversion imports are part of the import's undo step.
    std::shared_ptr<QMGraphic> graphic;
    undoable([&] {
        graphic = layer.graphicWithCanvas(currentCanvas().get(), document().library(), m_PSD->patterns(), size());
    });
    if (!graphic)
        return nullptr;
    graphic->setName(availableName(graphic->name(), true, QStringLiteral("Graphic")));
    if (!layer.isVisible())
        graphic->setIsHidden(true);
    if (QMRectangularGraphic *rectangular = graphic->asRectangularGraphic(); rectangular && !graphic->asGroup()) {
        rectangular->setAnchorX(rectangular->x());
        rectangular->setAnchorY(rectangular->y());
        rectangular->setX(0);
        rectangular->setY(0);
    }
    flipGraphicIfNeeded(*graphic);
    return graphic;
}

void QMPSDImporter::processClippingLayer(Level &level)
{
    Graphics clipped = std::move(level.clipped);
    level.clipped.clear();
    const std::shared_ptr<QMGraphic> &base = level.base;
    if (!base || clipped.empty())
        return;
    Graphics &members = level.members;
    const auto place = std::find(members.begin(), members.end(), base);
    if (place == members.end())
        return;
    const auto index = place - members.begin();
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](const std::shared_ptr<QMGraphic> &graphic) {
                                     return std::find(clipped.begin(), clipped.end(), graphic) != clipped.end();
                                 }),
                  members.end());
    QMGraphicCanvas *canvas = base->canvas();
    auto clipping = QMGroup::groupWithCanvas(canvas);
    auto outer = QMGroup::groupWithCanvas(canvas);
    // The base's blend mode acts on the clipping group as a whole, against what lies below it.
    if (QMGroup *group = base->asGroup(); group && group->blendMode() != 0) {
        outer->setBlendMode(group->blendMode());
        group->setBlendMode(0);
    }
    // A clipped layer that blends blends with the base alone: a copy of the base, without its
    // opacity and blend mode, lies below the clipped layers in their group.
    const bool blends = std::any_of(clipped.begin(), clipped.end(), [](const std::shared_ptr<QMGraphic> &graphic) {
        const QMGroup *group = graphic->asGroup();
        return group && group->blendMode() != 0;
    });
    if (blends)
        if (std::shared_ptr<QMGraphic> backdrop = copyOf(*base)) {
            if (QMGroup *group = backdrop->asGroup()) {
                group->setAlpha(1);
                group->setBlendMode(0);
            }
            clipped.insert(clipped.begin(), backdrop);
        }
    clipping->addGraphics(clipped);
    clipping->setBlendMode(kSourceAtopBlendMode);
    outer->addGraphics({base, clipping});
    members[index] = outer;
}

std::shared_ptr<QMGraphic> QMPSDImporter::copyOf(const QMGraphic &graphic)
{
    QMLibrary *library = document().library();
    QMGraphicCopier copier(library);
    QMLibraryItemSet items;
    if (!prepareCopy(graphic, copier, items))
        return nullptr;
    for (const QMLibraryItemPtr &item : items)
        copier.setItemCopy(item.get(), item);
    QMGraphic::Ptr copy = copier.copyOf(graphic);
    if (copy)
        copy->importToCanvas(graphic.canvas(), library, nullptr, {});
    return copy;
}

bool QMPSDImporter::prepareCopy(const QMGraphic &graphic, QMGraphicCopier &copier, QMLibraryItemSet &items)
{
    if (graphic.copiesDirectly()) {
        QMLibraryItemSet own;
        graphic.libraryItemsForDirectCopy(own);
        bool whole = true;
        if (const QMGroup *group = graphic.asGroup()) {
            for (const auto &member : group->shapesAndGroups())
                whole = whole && prepareCopy(*member, copier, own);
            for (const auto &frame : group->frames())
                whole = whole && prepareCopy(*frame, copier, own);
        }
        if (whole) {
            for (const QMLibraryItemPtr &item : own)
                items.insert(item);
            return true;
        }
    }
    // Shape and text layers have no direct copy: their records make them again, with what
    // the walk changed since.
    const auto found = m_layerOfGraphic.find(&graphic);
    if (found == m_layerOfGraphic.end())
        return false;
    QMGraphic::Ptr again = graphicForLayer(*found->second);
    if (!again)
        return false;
    again->setIsHidden(graphic.isHidden());
    if (const QMGroup *group = graphic.asGroup())
        if (QMGroup *copy = again->asGroup()) {
            copy->setAlpha(group->alpha());
            copy->setBlendMode(group->blendMode());
        }
    m_layerOfGraphic[again.get()] = found->second;
    copier.setGraphicCopy(&graphic, again);
    return true;
}

std::shared_ptr<QMGroup> QMPSDImporter::backdropOf(std::vector<Level> &levels, const QString &name,
                                                   const qm::Rect &area)
{
    // Below a pass-through group lies what its enclosing pass-through groups have below them,
    // out to a group that composites on its own. A copy there would widen what a clipping
    // base covers.
    std::size_t first = levels.size() - 1;
    for (; first > 0 && levels[first].record && levels[first].record->groupBlendModeKey() == QLatin1String("pass");
         --first)
        if (levels[first].takesPartInClipping)
            return nullptr;
    Graphics below;
    std::size_t count = 0;
    for (std::size_t index = first; index < levels.size(); ++index) {
        // The groups inside it are not clipped: its clipping groups are complete.
        processClippingLayer(levels[index]);
        for (const std::shared_ptr<QMGraphic> &graphic : levels[index].members)
            if (!graphic->isHidden()) {
                below.push_back(graphic);
                count += countOfGraphicsIn(*graphic);
            }
    }
    if (below.empty())
        return nullptr;
    if (m_backdropGraphics + count > kMaxBackdropGraphics) {
        ++m_backdropsLeftOut;
        return nullptr;
    }
    m_backdropGraphics += count;
    Graphics copies;
    for (const std::shared_ptr<QMGraphic> &graphic : below) {
        std::shared_ptr<QMGraphic> copy = copyOf(*graphic);
        if (!copy) {
            ++m_backdropsLeftOut;
            return nullptr;
        }
        copies.push_back(copy);
    }
    // Outside its members the group shows nothing of its own: there what lies below stays as
    // it is, also where it is partly transparent.
    QMGraphicCanvas *canvas = below.front()->canvas();
    std::shared_ptr<QMRectangle> clip = createRectangleWithBounds(area, 0);
    if (!clip)
        return nullptr;
    clip->setName(availableName(QStringLiteral("Bounds of %1").arg(name), true, QStringLiteral("Rectangle")));
    copies.insert(copies.begin(), clip);
    auto backdrop = QMGroup::groupWithCanvas(canvas);
    backdrop->addGraphics(copies);
    backdrop->setClip(clip);
    backdrop->setName(QString());
    backdrop->setName(availableName(QStringLiteral("Backdrop of %1").arg(name), true, QStringLiteral("Group")));
    return backdrop;
}

QMPSDImporter::Graphics QMPSDImporter::closeGroup(std::vector<Level> &levels, const QMPhotoshopLayer *record,
                                                  bool isClipBase)
{
    Level level = std::move(levels.back());
    levels.pop_back();
    Graphics &outside = levels.back().members;
    const QString key = record ? record->groupBlendModeKey() : QString();
    const double alpha = record ? double(record->opacity()) / 255 : 1;
    const bool visible = !record || record->isVisible();
    // A pass-through group lets its layers blend with what lies below it, while a group that
    // holds blending members composites them on their own: such a group gives its members
    // to the level outside it instead, when nothing needs it as a whole. Its opacity then
    // goes to each member, which is the same where no two of them overlap.
    const Graphics &members = level.members;
    const bool translucent = std::abs(alpha - 1) >= 0.001;
    const bool blends = key == QLatin1String("pass") && visible && !isClipBase &&
                        std::any_of(members.begin(), members.end(), [](const auto &member) {
                            const QMGroup *group = member->asGroup();
                            return group && group->blendMode() != 0;
                        });
    const bool overlap = std::any_of(members.begin(), members.end(), [&](const auto &member) {
        return std::any_of(members.begin(), members.end(), [&](const auto &other) {
            return other != member && other->rectInGroupSpace().intersects(member->rectInGroupSpace());
        });
    });
    const bool passesThrough = blends && (!translucent || !overlap);
    // Its default name would count as taken by itself. It takes its name before the copies
    // below it take theirs.
    level.group->setName(QString());
    const QString name =
        passesThrough ? QString() : availableName(record ? record->name() : QString(), true, QStringLiteral("Group"));
    // Where the members of a translucent pass-through group overlap, they blend with a copy
    // of what lies below them, and the group's opacity mixes the outcome with what lies below.
    if (blends && !passesThrough && record->clipping() == 0) {
        qm::Rect area = qm::Rect::null();
        for (const auto &member : members)
            area = area.unionWith(member->rectInGroupSpace());
        if (std::shared_ptr<QMGroup> backdrop = backdropOf(levels, name, area))
            level.members.insert(level.members.begin(), backdrop);
    }
    if (passesThrough) {
        Graphics handed;
        for (const std::shared_ptr<QMGraphic> &member : members) {
            const QMGroup *group = member->asGroup();
            handed.push_back(graphicBySettingAlpha(member, alpha * (group ? group->alpha() : 1)));
        }
        outside.insert(outside.end(), handed.begin(), handed.end());
        return handed;
    }
    level.group->addGraphics(level.members);
    level.group->setName(name);
    if (!visible)
        level.group->setIsHidden(true);
    // A group is never wrapped: both settings land on it.
    graphicBySettingAlpha(key.isEmpty() ? level.group : graphicBySettingPhotoshopBlendMode(level.group, key), alpha);
    // Its members were turned for a flipped canvas already.
    outside.push_back(level.group);
    return {level.group};
}

bool QMPSDImporter::importBitmapFallback()
{
    registerIssue(QMImportIssue(QMImportIssue::Warning, QStringLiteral("Fallback"), title(), QString(),
                                QStringLiteral("Imported as bitmap image.")));
    const qm::Image merged = mergedImageFromData(data());
    const QByteArray png = merged.isNull() ? QByteArray() : merged.encode(qm::ImageFileType::PNG);
    if (png.isEmpty()) {
        registerImportFailure(QStringLiteral("Document appears to be damaged."));
        return false;
    }
    // The bitmap importer places a picture only in a canvas it is given: give it one of the
    // document's size when the user pointed at none.
    std::shared_ptr<QMCanvas> canvas = preferredCanvas();
    const bool ownCanvas = !canvas;
    if (ownCanvas) {
        const QString name = QFileInfo(title()).completeBaseName();
        canvas = createCanvasWithTitle(name.isEmpty() ? title() : name, size());
        if (!canvas)
            return false;
        setPreferredCanvas(canvas);
        setPreferredPosition(qm::Point(size().width / 2, size().height / 2));
    }
    const bool imported = importNestedData(png, QMUniformTypes::png());
    if (ownCanvas) {
        setPreferredCanvas(nullptr);
        setPreferredPosition({});
    }
    return imported;
}

qm::Image QMPSDImporter::mergedImageFromData(const QByteArray &bytes)
{
    try {
        QMData data(bytes);
        data.setPosition(4);
        const std::uint16_t version = data.readUnsignedShort();
        data.setPosition(12);
        const std::uint16_t channels = data.readUnsignedShort();
        const std::uint32_t height = data.readUnsignedInt();
        const std::uint32_t width = data.readUnsignedInt();
        const std::uint16_t depth = data.readUnsignedShort();
        const std::uint16_t mode = data.readUnsignedShort();
        const bool large = version == 2;
        const std::uint32_t maxSide = large ? QMPhotoshopDocument::kMaxLargeSide : QMPhotoshopDocument::kMaxSide;
        if ((version != 1 && !large) || channels < 3 || (depth != 8 && depth != 16 && depth != 32) || mode != 3 ||
            width == 0 || height == 0 || width > maxSide || height > maxSide ||
            std::uint64_t(width) * height > std::uint64_t(qm::Image::kMaxPixelCount))
            return {};
        // Colour mode data, image resources, layers: each a length and its bytes, the last one's
        // length of 8 bytes in a large document.
        for (int section = 0; section < 3; ++section) {
            std::uint64_t length = data.readUnsignedInt();
            if (section == 2 && large)
                length = length << 32 | data.readUnsignedInt();
            if (length > data.remaining())
                return {};
            data.setPosition(data.position() + length);
        }
        const std::uint16_t compression = data.readUnsignedShort();
        const int used = channels >= 4 ? 4 : 3;
        const std::uint64_t rowBytes = std::uint64_t(width) * (depth / 8);
        const std::uint64_t plane = rowBytes * height;
        std::vector<QMPhotoshopChannel::Ptr> planes;
        if (compression == 0) {
            if (plane * used > data.remaining())
                return {};
            for (int c = 0; c < used; ++c) {
                planes.push_back(QMPhotoshopChannel::channelWithID(c == 3 ? -1 : c, 0));
                planes.back()->loadFromRawData(data.readDataOfLength(plane));
            }
        } else if (compression == 1) {
            // Every row's byte count of every channel first, then the channels' rows. PackBits
            // turns two bytes into at most 128: a plane larger than that is damage.
            if (plane > std::uint64_t(bytes.size()) * 64 + (1u << 20))
                return {};
            const std::uint64_t countSize = large ? 4 : 2;
            const std::uint64_t countsStart = data.position();
            if (std::uint64_t(channels) * height * countSize > data.remaining())
                return {};
            std::uint64_t rowsStart = countsStart + std::uint64_t(channels) * height * countSize;
            for (int c = 0; c < used; ++c) {
                const QByteArray counts = bytes.mid(qsizetype(countsStart + std::uint64_t(c) * height * countSize),
                                                    qsizetype(height * countSize));
                QMData countData(counts);
                std::uint64_t length = 0;
                for (std::uint32_t row = 0; row < height; ++row)
                    length += large ? countData.readUnsignedInt() : countData.readUnsignedShort();
                if (rowsStart > std::uint64_t(bytes.size()) || length > std::uint64_t(bytes.size()) - rowsStart)
                    return {};
                // The channel's counts and rows side by side, as a layer channel stores them.
                QMData rows(counts + bytes.mid(qsizetype(rowsStart), qsizetype(length)));
                planes.push_back(QMPhotoshopChannel::channelWithID(c == 3 ? -1 : c, 0));
                planes.back()->loadFromRLEData(rows, height, rowBytes, int(countSize));
                rowsStart += length;
            }
        } else {
            return {};
        }
        // The planes make the image as a layer's channels do.
        auto layer = QMPhotoshopLayer::layerWithDocumentSize(qm::Size(width, height));
        layer->setDimensions({0, 0, std::int64_t(height), std::int64_t(width)});
        for (const auto &channel : planes) {
            channel->reduceToEightBits(depth);
            layer->mutableChannels().push_back(channel);
        }
        return layer->image();
    } catch (const QMDataRangeError &) {
        return {};
    }
}
