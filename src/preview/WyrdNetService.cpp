#include "preview/WyrdNetService.h"

QString WyrdNetService::description() const
{
    return m_name + QLatin1Char('.') + m_type + m_domain;
}

bool WyrdNetService::getInputStream(Stream *inputStream, Stream *outputStream) const
{
    if (!inputStream && !outputStream)
        return false;
    if (m_hostName.isEmpty() || m_port == 0)
        return false;
    for (Stream *stream : {inputStream, outputStream})
        if (stream)
            *stream = {m_hostName, m_port};
    return true;
}
