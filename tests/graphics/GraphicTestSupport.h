#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicContainer.h"
#include "graphics/QMGraphicDocument.h"
#include "library/QMLibrary.h"
#include "platform/KVObserver.h"
#include "platform/UndoManager.h"
#include "platform/Value.h"

namespace qm {
class KeyedArchiver;
}

// Doubles of the document, the canvas and a plain group, recording what graphics report.
class FakeDocument : public QMGraphicDocument {
public:
    FakeDocument();
    qm::UndoManager *undoManager() const override { return m_undo.get(); }
    QMLibrary *library() const override { return m_library.get(); }
    QString firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                              QMGraphicCanvas *) override;
    int resolutionBehavior() const override { return m_resolutionBehavior; }
    void setResolutionBehavior(int behavior) override { m_resolutionBehavior = behavior; }
    QSet<QString> visibleInspectorBoxes() const override { return m_boxes; }
    void setVisibleInspectorBoxes(const QSet<QString> &boxes) override { m_boxes = boxes; }
    int operatingSystem() const override { return m_operatingSystem; }
    int iosVersion() const override { return m_iosVersion; }
    bool drawOutlinesOnly() const override { return m_drawOutlinesOnly; }
    bool usePixelGrid() const override { return m_usePixelGrid; }
    bool useGuides() const override { return m_useGuides; }
    bool showContourOrientation() const override { return m_showContourOrientation; }

    std::unique_ptr<qm::UndoManager> m_undo;
    QMLibrary::Ptr m_library;
    int m_resolutionBehavior = 0;
    int m_operatingSystem = 1;
    int m_iosVersion = 70;
    QSet<QString> m_boxes;
    QStringList m_usedNames;
    bool m_drawOutlinesOnly = false;
    bool m_usePixelGrid = true;
    bool m_useGuides = true;
    bool m_showContourOrientation = false;
};

class FakeCanvas : public QMGraphicCanvas {
public:
    explicit FakeCanvas(QMGraphicDocument *document = nullptr) : m_document(document) {}

    QMGraphicDocument *document() const override { return m_document; }
    QMGraphicContainer *rootGroup() const override { return m_root; }
    void graphicWillChange(QMGraphic &) override;
    void graphicDidChange(QMGraphic &) override;
    void graphicWillChangeName(QMGraphic &, const QString &oldIdentifier, const QString &newIdentifier) override;
    void graphicDidChangeName(QMGraphic &, const QString &oldIdentifier, const QString &newIdentifier) override;
    void graphicWillChangeInterface(QMGraphic &) override { ++interfaceChanges; }
    void graphicDidChangeInterface(QMGraphic &) override {}
    void willChangeVariableUsage() override {}
    void didChangeVariableUsage() override {}
    void willChangeOriginType() override { ++originTypeWill; }
    void didChangeOriginType() override { ++originTypeDid; }
    void beginChanges() override { ++batchLevel; }
    void endChanges() override;
    bool isBeingChanged() const override { return batchLevel > 0; }
    void graphicHasPendingKeyChange(QMGraphic &graphic) override { pending.insert(&graphic); }
    bool isSelected(const QMGraphic &graphic) const override { return selection.count(&graphic) > 0; }
    QMGizmo *hoveredGizmoOfGraphic(const QMGraphic &graphic) const override
    {
        return &graphic == hoveredOwner ? hovered.get() : nullptr;
    }
    void clearInvalidGraphics() override { invalid.clear(); }
    std::size_t selectionCount() const override { return selection.size(); }
    std::vector<std::shared_ptr<QMGraphic>> allShapes() const override { return shapes; }
    std::vector<QMGraphic *> selectedGraphics() const override
    {
        std::vector<QMGraphic *> result;
        for (const QMGraphic *g : selection)
            result.push_back(const_cast<QMGraphic *>(g));
        return result;
    }
    void updateStaticMagnetsWithGraphic(QMGraphic *) override { ++magnetUpdates; }
    std::vector<std::shared_ptr<QMStaticMagnet>> staticMagnets() const override { return magnets; }
    void clearStaticMagnets() override { ++magnetClears; }
    const std::vector<std::shared_ptr<qm::Archivable>> &customLineMagnets() const override { return guides; }
    void setSelectedGraphics(const std::vector<QMGraphic *> &graphics) override
    {
        selection = std::set<const QMGraphic *>(graphics.begin(), graphics.end());
        ++selectionChanges;
    }
    bool isRetina() const override { return retina; }
    bool isUniquelySelected() const override { return true; }
    bool isInSelection() const override { return true; }
    bool isFlipped() const override { return flipped; }
    bool isFlippingInProgress() const override { return flipping; }
    void lockAutoresizing() override;
    void unlockAutoresizing() override;
    bool isAutoresizingInProgress() const override { return autoresizing; }
    bool isGraphicInvalid(const QMGraphic &graphic) const override { return invalid.count(&graphic) > 0; }
    void setGraphicInvalid(QMGraphic &graphic, bool isInvalid) override;

    QMGraphicDocument *m_document;
    QMGraphicContainer *m_root = nullptr;
    std::vector<QMGraphic *> graphics; // locked and unlocked together
    std::set<const QMGraphic *> selection;
    std::set<QMGraphic *> pending;
    std::set<const QMGraphic *> invalid;
    std::shared_ptr<QMGizmo> hovered;
    const QMGraphic *hoveredOwner = nullptr;
    std::vector<std::shared_ptr<QMGraphic>> shapes;
    std::vector<std::shared_ptr<QMStaticMagnet>> magnets;
    std::vector<std::shared_ptr<qm::Archivable>> guides;
    int magnetUpdates = 0;
    int magnetClears = 0;
    bool retina = false;
    bool flipped = false;
    bool flipping = false;
    bool autoresizing = false;
    int batchLevel = 0;
    int selectionChanges = 0;
    int changeDepth = 0;
    int maxChangeDepth = 0;
    int willChanges = 0;
    int didChanges = 0;
    int interfaceChanges = 0;
    int originTypeWill = 0;
    int originTypeDid = 0;
    QStringList nameReports;
};

class FakeGroup : public QMGraphicContainer {
public:
    std::vector<QMGraphic *> orderedFrames() const override { return frames; }
    void addGraphic(const QMGraphic::Ptr &graphic) override
    {
        members.push_back(graphic);
        graphic->setGroup(this);
    }
    void willChangeDimensions() override { ++dimensionWill; }
    void didChangeDimensions() override { ++dimensionDid; }
    bool isPlainGroup() const override { return true; }
    QString defaultName() const override { return QStringLiteral("Group"); }

    std::vector<QMGraphic *> frames;
    std::vector<QMGraphic::Ptr> members;
    int dimensionWill = 0;
    int dimensionDid = 0;
};

// A document, a canvas with a root group (anchor at the origin), ready for graphics.
struct GraphicFixture {
    GraphicFixture();
    std::shared_ptr<FakeGroup> makeGroup(FakeGroup *parent = nullptr);
    std::shared_ptr<QMRectangularGraphic> makeRect(FakeGroup *parent = nullptr);

    FakeDocument document;
    FakeCanvas canvas;
    std::shared_ptr<FakeGroup> root;
};

// Counts the key-value notices it receives, prior ones apart.
class CountingObserver : public qm::KVObserver {
public:
    void observeValueForKeyPath(const QString &keyPath, qm::KVObject *, const qm::KVChange &change, void *) override;
    int notices = 0;
    int priors = 0;
    QStringList keys;
};

// One row of the setter pattern: the key, one or two new values (a null second value means one
// change only), whether repeated changes in one undo group coalesce, and the action name.
struct SetterCase {
    const char *key;
    qm::Value first;
    qm::Value second;
    bool coalesced;
    const char *actionName;
};
void PrintTo(const SetterCase &c, std::ostream *os);

// The pattern every setter follows: undo and redo restore the value, repeated changes in one
// undo group coalesce where the setter says so, will/did reports pair up, and key-value
// notices reach observers once per batch and only while the graphic is selected.
void expectSetterPattern(GraphicFixture &f, QMGraphic &graphic, const SetterCase &c);

// An archive whose root object has the class name given and exactly the keys that `write`
// encodes: the way to read damaged or older archives.
QByteArray archiveWithKeys(const QString &className, const std::function<void(qm::KeyedArchiver &)> &write);

// A number as the shortest text that reads back to it ("2.5", "1e-07").
QString shortest(double v);
