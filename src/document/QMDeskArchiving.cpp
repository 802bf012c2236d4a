// The desk's keyed archive. Canvases are archived once under "canvases"; the selection, the
// state canvases and the bounded sets refer to the same objects.
#include <QHash>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDeskViewSettings.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// A null canvas gives a null Archivable pointer here, and so does an object that is not an
// Archivable.
qm::ArchiveValue canvasValue(const std::shared_ptr<QMCanvas> &canvas)
{
    return qm::ArchiveValue(std::dynamic_pointer_cast<qm::Archivable>(canvas));
}

// Turns one selection or bounded set into an archive set. Each member goes through canvasValue, so
// it is the same object that "canvases" lists.
qm::ArchiveValue canvasSetValue(const QMDesk::CanvasSet &canvases)
{
    qm::ArchiveValue::Array items;
    for (const auto &canvas : canvases)
        items.push_back(canvasValue(canvas));
    return qm::ArchiveValue::set(std::move(items));
}

} // namespace

void QMDesk::registerArchiveClasses()
{
    // The factory makes a bare desk through makeDesk, and initWithCoder fills it in afterwards.
    // The view settings class is registered along with it because every desk archive has a
    // "viewSettings" entry.
    qm::ArchiveClassRegistry::registerClass(QStringLiteral("QMDesk"), QStringLiteral("NSObject"),
                                            [] { return std::static_pointer_cast<qm::Archivable>(makeDesk()); });
    QMDeskViewSettings::registerArchiveClasses();
}

void QMDesk::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeObject(qm::ArchiveValue(m_name), QStringLiteral("name"));
    // An array rather than a set, because the order of the canvases is part of the desk and
    // initWithCoder rebuilds the list in this order.
    qm::ArchiveValue::Array canvases;
    for (const auto &canvas : m_canvases)
        canvases.push_back(canvasValue(canvas));
    coder.encodeObject(qm::ArchiveValue::array(std::move(canvases)), QStringLiteral("canvases"));
    coder.encodeObject(canvasSetValue(m_selectedCanvases), QStringLiteral("selectedCanvases"));
    coder.encodeObject(qm::ArchiveValue(m_viewSettings), QStringLiteral("viewSettings"));
    coder.encodeInt32(m_control, QStringLiteral("control"));
    qm::ArchiveValue::Dictionary special;
    for (const auto &[state, canvas] : m_specialCanvases)
        special.emplace_back(qm::ArchiveValue(state), canvasValue(canvas));
    coder.encodeObject(qm::ArchiveValue::dictionary(std::move(special)), QStringLiteral("specialCanvases"));
    // With no bounded sets the key is still written, but with a nil value. initWithCoder reads nil
    // as an empty list.
    if (m_setsOfBoundedCanvases.empty()) {
        coder.encodeObject(qm::ArchiveValue(), QStringLiteral("setsOfBoundedCanvases"));
    } else {
        qm::ArchiveValue::Array sets;
        for (const auto &set : m_setsOfBoundedCanvases)
            sets.push_back(canvasSetValue(set));
        coder.encodeObject(qm::ArchiveValue::set(std::move(sets)), QStringLiteral("setsOfBoundedCanvases"));
    }
}

void QMDesk::initWithCoder(qm::KeyedUnarchiver &coder)
{
    // initWithDocument: with no document: nothing registers undo or reports.
    m_document = nullptr;
    // A fallback for archives without a name. It is worked out after the document is cleared, so
    // no document takes part in it.
    m_name = nextAvailableName();
    m_identifier = QString();

    const QString name = coder.decodeString(QStringLiteral("name"));
    // Only a null string counts as missing. An empty string that is not null is taken as the
    // desk's name.
    if (!name.isNull())
        setName(name);
    else
        setName(m_name);

    // Each canvas once, in order; it belongs to this desk.
    CanvasList canvases;
    // Does two jobs: insert is true only the first time a canvas appears, which drops repeats, and
    // the finished set later decides which references are kept.
    CanvasSet members;
    for (const auto &canvas : coder.decodeArrayOfObjectsOfClass<QMCanvas>(QStringLiteral("canvases")))
        if (members.insert(canvas))
            canvases.push_back(canvas);
    setCanvases(canvases);
    for (const auto &canvas : canvases)
        canvas->setDesk(this);

    // Keeps what the desk owns: with members A and B, a list of A, C and B gives the set of A and
    // B.
    auto membersOf = [&members](const std::vector<std::shared_ptr<QMCanvas>> &list) {
        CanvasSet set;
        for (const auto &canvas : list)
            if (members.contains(canvas))
                set.insert(canvas);
        return set;
    };
    // An archive without this key is read through "selectedCanvas", which holds one canvas. A
    // canvas that is absent or not a member becomes a null selection.
    if (coder.containsValueForKey(QStringLiteral("selectedCanvases"))) {
        setSelectedCanvases(membersOf(coder.decodeArrayOfObjectsOfClass<QMCanvas>(QStringLiteral("selectedCanvases"))));
    } else {
        auto canvas = coder.decodeObjectOfClass<QMCanvas>(QStringLiteral("selectedCanvas"));
        setSingleSelectedCanvas(canvas && members.contains(canvas) ? canvas : nullptr);
    }

    setViewSettings(coder.decodeObjectOfClass<QMDeskViewSettings>(QStringLiteral("viewSettings")));
    // Without the key the desk is a plain one, kind 0.
    setControl(coder.containsValueForKey(QStringLiteral("control")) ? coder.decodeInt32(QStringLiteral("control")) : 0);

    CanvasMap special;
    for (const auto &[state, canvas] :
         coder.decodeDictionaryOfObjectsOfClass<QMCanvas>(QStringLiteral("specialCanvases")))
        if (members.contains(canvas))
            special.insertOrAssign(state, canvas);
    setSpecialCanvases(special);

    std::vector<CanvasSet> sets;
    const qm::ArchiveValue bounded = coder.decodeObject(QStringLiteral("setsOfBoundedCanvases"));
    if (!bounded.isNil()) {
        // A value of the wrong shape stops the decoding. The error is thrown again with the key in
        // front, so that its message tells which entry was bad.
        try {
            for (const auto &set : bounded.toArray()) {
                CanvasSet canvasesOfSet = membersOf(set.toArrayOfClass<QMCanvas>());
                // A set whose canvases were all dropped is left out, so no empty group reaches the
                // desk.
                if (!canvasesOfSet.empty())
                    sets.push_back(canvasesOfSet);
            }
        } catch (const qm::ArchiveError &error) {
            throw qm::ArchiveError(QStringLiteral("setsOfBoundedCanvases: ") + error.message());
        }
    }
    setSetsOfBoundedCanvases(sets);
}
