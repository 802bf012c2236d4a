#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "graphics/QMGraphicAttribute.h"
#include "platform/KVObject.h"

class QMDocument;

// What the inspector shows for a selection: the fixed attribute sections in their order, the
// marker protocols the inspected objects want, the inspected selection and content of a
// document, and the symbol parameters that every selected object shares.
class QMInspectorSectionTable {
public:
    using Objects = std::vector<std::shared_ptr<qm::KVObject>>;

    struct Row {
        const char *identifier;  // "QMPositionInspector"
        const char *sectionName; // the box: equal names in a row share one
        bool collapsibleHeader;
        const char *protocol;    // nullptr: shown for any non-empty selection
    };
    // The 44 attribute sections; rows up to kExportRowsAfter come before the canvases' export rows.
    static const std::vector<Row> &rows();
    static constexpr int kExportRowsAfter = 13;

    // Whether the object wants the section of that marker protocol: the markers its class
    // adopts (subclasses inherit them), narrowed by the model's own answers for path graphics
    // (clip shapes, text) and beziers (point editing).
    static bool wantsInspectorForProtocol(const qm::KVObject &object, const QString &protocol);
    // No for an empty selection; yes for a section without protocol; else whether all want it.
    static bool selectionSupports(const Objects &selection, const char *protocol);

    // The inspected objects: the single selected canvas's selected graphics, else the selected
    // canvases, else the selected desk; in Stylebook mode the document.
    static Objects inspectorSelection(const std::shared_ptr<QMDocument> &document);
    // Each selected canvas's graphics followed by the canvas; the desk without canvases.
    static Objects inspectorContent(const std::shared_ptr<QMDocument> &document);

    // The identifiers of the attribute sections shown for the selection, in order.
    static std::vector<QString> shownSections(const Objects &selection);

    // The parameters all objects share, once each, in the order of the first object's.
    static std::vector<QMGraphicAttribute::Ptr> sharedParameters(const Objects &selection);
    static std::vector<QMGraphicAttribute::Ptr> sharedParameters(const std::vector<std::vector<QMGraphicAttribute::Ptr>> &perObject);
    // The editor a parameter gets, by its first type and, for numbers, its kind.
    static QString parameterEditorName(const QMGraphicAttribute &parameter);
};
