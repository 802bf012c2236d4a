#pragma once

#include "graphics/QMGraphicAttribute.h"
#include "ui/inspectors/QMItemInspectorController.h"

// The section of one symbol parameter that every selected object shares. It keeps the
// parameter it was made for while the selection shares one with the same identifier.
class QMItemVirtualAttributeInspectorController : public QMItemInspectorController {

public:
    explicit QMItemVirtualAttributeInspectorController(QMGraphicAttribute::Ptr parameter, QObject *parent = nullptr);

    const QMGraphicAttribute::Ptr &virtualAttribute() const { return m_parameter; }
    // The editor kind the parameter's type and kind choose.
    const QString &editorName() const { return m_editorName; }

protected:
    // The parameter's name until its editor comes.
    QString placeholderTitle() const override;
    // The caption (the description, first letter capitalised) and the editor of the
    // parameter's kind, bound to its key on every selected symbol.
    int addOwnControls() override;

private:
    QMGraphicAttribute::Ptr m_parameter;
    QString m_editorName;
};
