#pragma once

#include <cstdint>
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
    // The box of a section name ("ImageExport" → "imageExport"), the key of
    // "isBoxVisible_<box>" and of the document's visible boxes.
    static QString boxOfSection(const QString &sectionName);
    // The box of the collapsible header of that section name; empty when it has none.
    static QString collapsibleBoxOfSection(const QString &sectionName);

    // Whether the object wants the section of that marker protocol: the markers its class
    // adopts (subclasses inherit them), narrowed by the model's own answers for path graphics
    // (clip shapes, text) and beziers (point editing).
    static bool wantsInspectorForProtocol(const qm::KVObject &object, const QString &protocol);
    // No for an empty selection; yes for a section without protocol; else whether all want it.
    static bool selectionSupports(const Objects &selection, const char *protocol);

    // The marker protocols of the table that every object of a selection wants, found in one
    // walk over the selection: what a class adopts is asked once per class, and only the
    // markers the model narrows per object (clip shapes, text, point editing) are asked of each.
    class ProtocolSet {
    public:
        bool contains(const char *protocol) const;
        // The protocol's place among the table's protocols, -1 when the table has none such.
        static int indexOf(const char *protocol);
        static bool isInTable(const char *protocol) { return indexOf(protocol) >= 0; }
        bool containsIndex(int index) const { return index >= 0 && ((m_bits >> index) & 1); }

    private:
        friend class QMInspectorSectionTable;
        std::uint64_t m_bits = 0;
    };
    static ProtocolSet wantedProtocols(const Objects &selection);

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
