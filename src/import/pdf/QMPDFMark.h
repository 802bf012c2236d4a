#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "import/pdf/QMPDFObject.h"
#include "platform/Shadow.h"

class QMPDFPage;

// One marked-content mark: its tag, its properties and the mark that was open around it.
// Style marks ("AAPL:Style") carry the shadow of what they enclose; their placeholder marks
// ("AAPL:StyleContent") enclose a picture of that shadow drawn out, which the import skips.
class QMPDFMark {
public:
    static std::shared_ptr<QMPDFMark> markWithParent(std::shared_ptr<QMPDFMark> parent, const QString &tag,
                                                     std::optional<QMPDFObject> properties);

    const std::shared_ptr<QMPDFMark> &parent() const { return m_parent; }
    const QString &tag() const { return m_tag; }
    // A dictionary, or nothing.
    const std::optional<QMPDFObject> &properties() const { return m_properties; }

    // An optional content sequence hidden in the default configuration: what it encloses is
    // not drawn.
    bool hidesContent() const { return m_hidesContent; }
    void setHidesContent(bool hides) { m_hidesContent = hides; }

    bool isShadowMark() const;
    bool isShadowPlaceholderMark() const;
    // The shadow of a shadow mark; nothing for other marks.
    std::optional<qm::Shadow> shadow(QMPDFPage *page) const;
    static std::optional<qm::Shadow> shadowFromAppleStyle(const QMPDFObject &style, QMPDFPage *page);

private:
    std::shared_ptr<QMPDFMark> m_parent;
    QString m_tag;
    std::optional<QMPDFObject> m_properties;
    bool m_hidesContent = false;
};
