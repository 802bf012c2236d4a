#include "ui/inspectors/QMItemVirtualAttributeInspectorController.h"

#include "ui/inspectors/QMInspectorSectionTable.h"

QMItemVirtualAttributeInspectorController::QMItemVirtualAttributeInspectorController(QMGraphicAttribute::Ptr parameter,
                                                                                     QObject *parent)
    : QMItemInspectorController(QMInspectorSectionTable::parameterEditorName(*parameter), QStringLiteral("Symbol"), false,
                                "QMIdentityProtocol", parent),
      m_parameter(std::move(parameter)), m_editorName(identifier())
{
}

QString QMItemVirtualAttributeInspectorController::placeholderTitle() const
{
    return m_parameter->description().isEmpty() ? m_parameter->name() : m_parameter->description();
}
