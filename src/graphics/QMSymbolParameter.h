#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "graphics/QMGraphicAttribute.h"
#include "platform/Object.h"
#include "platform/Value.h"

class QMLimit;

// One parameter that a canvas used as a symbol exposes: a variable its graphics use, or the
// symbol frame. The canvas builds and caches them; users only read them. Not archived.
class QMSymbolParameter : public qm::Object {
public:
    using Ptr = std::shared_ptr<QMSymbolParameter>;
    using Limits = std::map<QString, std::shared_ptr<QMLimit>>;
    using DefaultValues = std::map<QString, qm::Value>;

    QMSymbolParameter(QString identifier, std::shared_ptr<qm::Object> object,
                      std::vector<QMGraphicAttribute::Ptr> attributes, Limits propertyLimits, qm::Value defaultValue,
                      DefaultValues propertyDefaultValues, bool isSymbolFrame);
    static Ptr symbolParameterWithIdentifier(QString identifier, std::shared_ptr<qm::Object> object,
                                             std::vector<QMGraphicAttribute::Ptr> attributes, Limits propertyLimits,
                                             qm::Value defaultValue, DefaultValues propertyDefaultValues,
                                             bool isSymbolFrame);

    bool isSymbolFrame() const { return m_isSymbolFrame; }
    void setIsSymbolFrame(bool frame) { m_isSymbolFrame = frame; }
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    // The variable, or for the symbol frame the frame graphic.
    const std::shared_ptr<qm::Object> &object() const { return m_object; }
    void setObject(std::shared_ptr<qm::Object> object) { m_object = std::move(object); }
    // The first names the whole parameter ("VIRTUAL__<identifier>") and carries its type.
    const std::vector<QMGraphicAttribute::Ptr> &attributes() const { return m_attributes; }
    void setAttributes(std::vector<QMGraphicAttribute::Ptr> attributes) { m_attributes = std::move(attributes); }
    const Limits &propertyLimits() const { return m_propertyLimits; }
    void setPropertyLimits(Limits limits) { m_propertyLimits = std::move(limits); }
    const DefaultValues &propertyDefaultValues() const { return m_propertyDefaultValues; }
    void setPropertyDefaultValues(DefaultValues values) { m_propertyDefaultValues = std::move(values); }
    const qm::Value &defaultValue() const { return m_defaultValue; }
    void setDefaultValue(qm::Value value) { m_defaultValue = std::move(value); }

    // The first type code of the first attribute (0 without one).
    int type() const;
    // "QMSymbolParameter(<identifier>: <type name>)".
    QString description() const;
    // "Unknown", "Number" … "Size"; "!ErrorType!" for any other code.
    static QString nameOfType(int type);

private:
    bool m_isSymbolFrame = false;
    QString m_identifier;
    std::shared_ptr<qm::Object> m_object;
    std::vector<QMGraphicAttribute::Ptr> m_attributes;
    Limits m_propertyLimits;
    DefaultValues m_propertyDefaultValues;
    qm::Value m_defaultValue;
};
