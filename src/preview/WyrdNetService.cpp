/*
 * Renders a service record as text and turns it into unopened stream endpoints, by host and port
 * when both are known, by record otherwise.
 */
#include "preview/WyrdNetService.h"

QString WyrdNetService::description() const
{
    // Type and domain join without a separator because the type constant already ends in a dot.
    return m_name + QLatin1Char('.') + m_type + m_domain;
}

bool WyrdNetService::getInputStream(Stream *inputStream, Stream *outputStream) const
{
    if (!inputStream && !outputStream)
        return false;
    const bool hasAddress = !m_hostName.isEmpty() && m_port != 0;
    if (!hasAddress && (m_name.isEmpty() || m_type.isEmpty()))
        return false;
    for (Stream *stream : {inputStream, outputStream}) {
        if (!stream)
            continue;
        *stream = hasAddress ? Stream(m_hostName, m_port) : Stream();
        if (!hasAddress) {
            stream->name = m_name;
            stream->type = m_type;
            stream->domain = m_domain;
        }
    }
    return true;
}
