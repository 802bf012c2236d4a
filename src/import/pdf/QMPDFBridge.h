#pragma once

#include <map>
#include <set>

#include <QString>

#include "import/pdf/QMPDFObject.h"
#include "import/pdf/QMPDFParser.h"

// "PDF Import Error: " and the message, to the system log.
void QMPDFLogImportError(const QString &message);

// Converts parser objects into QMPDFObject values. One bridge is one conversion: an indirect
// object met twice is converted once and shared; one met again while it is still being
// converted (a form whose resources hold itself, beads pointing back at their page) and
// anything nested deeper than kMaxDepth bridge to none, with a log line. "Parent" and "Annots"
// entries are left out. Strings stay bytes, except that a bridge made for the information
// dictionary reads "D:" strings that are valid dates as dates.
class QMPDFBridge {
public:
    static constexpr int kMaxDepth = 64;

    explicit QMPDFBridge(bool readsDates = false) : m_readsDates(readsDates) {}

    QMPDFObject bridge(const QMPDFObjectRef &object);
    // The entries of a dictionary (a stream's dictionary for a stream); empty for others.
    QMPDFDictionary bridgeDictionary(const QMPDFObjectRef &object);

    // One-off conversion.
    static QMPDFObject bridgeObject(const QMPDFObjectRef &object) { return QMPDFBridge().bridge(object); }

private:
    QMPDFObject convert(const QMPDFObjectRef &object, int depth);
    QMPDFObject convertDirect(const QMPDFObjectRef &object, int depth);
    QMPDFDictionary convertEntries(const QMPDFObjectRef &dictionary, int depth);

    bool m_readsDates;
    std::map<QMPDFObjectRef::Id, QMPDFObject> m_converted;
    std::set<QMPDFObjectRef::Id> m_converting;
};
