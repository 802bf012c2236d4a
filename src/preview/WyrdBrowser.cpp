/*
 * Keeps a list of found services in step with what a service search reports, and hands the
 * delegate the full list after a change. The find and remove callbacks each edit a copy and pass
 * it to setServices, which alone stores the list and notifies.
 */
#include "preview/WyrdBrowser.h"

#include <algorithm>

WyrdBrowser::WyrdBrowser(const QString &domain, const QString &type, WyrdBrowserDelegate *delegate,
                         std::unique_ptr<WyrdServiceBrowser> serviceBrowser)
    : m_delegate(delegate), m_serviceBrowser(std::move(serviceBrowser))
{
    // The search starts during construction, so a search that reports at once calls the delegate
    // before the caller holds the browser.
    if (m_serviceBrowser)
        m_serviceBrowser->searchForServicesOfType(type, domain, this);
}

std::unique_ptr<WyrdBrowser> WyrdBrowser::browserWithDomain(const QString &domain, const QString &type,
                                                            WyrdBrowserDelegate *delegate,
                                                            std::unique_ptr<WyrdServiceBrowser> serviceBrowser)
{
    return std::make_unique<WyrdBrowser>(domain, type, delegate, std::move(serviceBrowser));
}

void WyrdBrowser::setServices(std::vector<WyrdNetService> services)
{
    m_services = std::move(services);
    if (m_delegate)
        m_delegate->browserDidChangeAvailableServices(this, m_services);
}

void WyrdBrowser::netServiceBrowserDidFindService(const WyrdNetService &service, bool)
{
    // A service reported twice is kept once, and the repeat does not reach the delegate.
    if (std::find(m_services.begin(), m_services.end(), service) != m_services.end())
        return;
    std::vector<WyrdNetService> services = m_services;
    services.push_back(service);
    setServices(std::move(services));
}

void WyrdBrowser::netServiceBrowserDidRemoveService(const WyrdNetService &service, bool)
{
    // Removing an unknown service changes nothing, so the delegate is not called.
    if (std::find(m_services.begin(), m_services.end(), service) == m_services.end())
        return;
    std::vector<WyrdNetService> services = m_services;
    std::erase(services, service);
    setServices(std::move(services));
}
