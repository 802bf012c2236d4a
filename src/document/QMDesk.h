#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "document/QMDocumentChanges.h"
#include "platform/KVObject.h"
#include "platform/OrderedMap.h"
#include "platform/Rect.h"

class QMCanvas;
class QMDeskViewSettings;
class QMDocument;
class QMUndoManager;

// One tab of a document: canvases in order on one plane, the selected ones, a name, the tab's
// view settings and the kind of UIKit control the desk simulates (0 for a plain desk).
// Without a document the setters neither register undo nor report.
class QMDesk : public qm::KVObject {
public:
    using CanvasList = std::vector<std::shared_ptr<QMCanvas>>;
    using CanvasSet = QMDocumentChanges::Set<QMCanvas>;

    static std::shared_ptr<QMDesk> deskWithDocument(QMDocument *document);
    // A control desk; its state canvases come with the control kit.
    static std::shared_ptr<QMDesk> deskWithDocument(QMDocument *document, int control);
    ~QMDesk() override;

    // The desk's identity as a decimal string, unique for the life of the process.
    QString key() const { return m_key; }
    // The living desk with that key, or null.
    static std::shared_ptr<QMDesk> deskForKey(const QString &key);

    static QString classStringFromControl(int control);
    static QString defaultNameFromControl(int control);
    static QString defaultName() { return QStringLiteral("Tab"); }
    QString defaultDisplayName() const;
    QString nextAvailableName() const;
    bool canUserAddOrRemoveCanvases() const { return m_control == 0; }
    bool isNameLocked() const { return m_control != 0; }

    QMDocument *document() const { return m_document; }
    void setDocument(QMDocument *document) { m_document = document; }
    QMUndoManager *undoManager() const;
    int control() const { return m_control; }
    void setControl(int control) { m_control = control; }

    QString name() const { return m_name; }
    // Undoable ("Change Desk Name").
    void setName(const QString &name);
    QString identifier() const { return m_identifier; }

    const CanvasList &canvases() const { return m_canvases; }
    // Undoable ("Change Canvases"); canvases that come or go are announced as symbol providers.
    void setCanvases(const CanvasList &canvases);
    void addCanvas(const std::shared_ptr<QMCanvas> &canvas);
    // The selection moves to the last remaining canvas when it would become empty.
    void deleteCanvases(const CanvasSet &canvases);
    void deleteCanvas(const std::shared_ptr<QMCanvas> &canvas);

    const CanvasSet &selectedCanvases() const { return m_selectedCanvases; }
    // Undoable ("Change Canvas Selection"); control-state canvases entering or leaving the
    // selection are redrawn whole.
    void setSelectedCanvases(const CanvasSet &canvases);
    void setSingleSelectedCanvas(const std::shared_ptr<QMCanvas> &canvas);
    std::shared_ptr<QMCanvas> singleSelectedCanvas() const;

    const std::shared_ptr<QMDeskViewSettings> &viewSettings() const { return m_viewSettings; }
    void setViewSettings(const std::shared_ptr<QMDeskViewSettings> &settings) { m_viewSettings = settings; }
    const qm::OrderedMap<QString, std::shared_ptr<QMCanvas>> &specialCanvases() const { return m_specialCanvases; }
    void setSpecialCanvases(const qm::OrderedMap<QString, std::shared_ptr<QMCanvas>> &canvases)
    {
        m_specialCanvases = canvases;
    }

    // The union of the canvases' bounds, or the locked bounds while locked.
    qm::Rect bounds() const;
    void lockBounds() { m_lockedBounds = bounds(); }
    void unlockBounds() { m_lockedBounds = qm::Rect(); }

private:
    QMDesk();
    std::shared_ptr<QMDesk> self() { return std::static_pointer_cast<QMDesk>(shared_from_this()); }

    QString m_key;
    int m_control = 0;
    QMDocument *m_document = nullptr;
    CanvasList m_canvases;
    CanvasSet m_selectedCanvases;
    QString m_name;
    QString m_identifier;
    std::shared_ptr<QMDeskViewSettings> m_viewSettings;
    qm::OrderedMap<QString, std::shared_ptr<QMCanvas>> m_specialCanvases;
    qm::Rect m_lockedBounds;
};
