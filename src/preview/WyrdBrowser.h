/*
 * Turns single found and removed reports into a whole list of services for one delegate. Reports
 * come from the owned search object through the two overrides, and the delegate receives the
 * resulting list, not the difference. The delegate is not owned, so it must outlive the browser or
 * be cleared first.
 */
#pragma once

#include <memory>
#include <vector>

#include "preview/WyrdServiceBrowser.h"

class WyrdBrowser;

class WyrdBrowserDelegate {
public:
    virtual ~WyrdBrowserDelegate() = default;
    virtual void browserDidChangeAvailableServices(WyrdBrowser *browser,
                                                   const std::vector<WyrdNetService> &services) = 0;
};

// The services of one type found in one domain and not removed, in order of finding. The
// delegate hears of every single change, whether or not more are coming.
class WyrdBrowser : public WyrdServiceBrowserDelegate {
public:
    WyrdBrowser(const QString &domain, const QString &type, WyrdBrowserDelegate *delegate,
                std::unique_ptr<WyrdServiceBrowser> serviceBrowser);
    static std::unique_ptr<WyrdBrowser> browserWithDomain(const QString &domain, const QString &type,
                                                          WyrdBrowserDelegate *delegate,
                                                          std::unique_ptr<WyrdServiceBrowser> serviceBrowser);

    const std::vector<WyrdNetService> &services() const { return m_services; }
    // Notifies even when the new list equals the old one, and does not filter duplicates out of
    // it.
    void setServices(std::vector<WyrdNetService> services);
    WyrdBrowserDelegate *delegate() const { return m_delegate; }
    // A new delegate is not told the current list; it hears at the next change.
    void setDelegate(WyrdBrowserDelegate *delegate) { m_delegate = delegate; }

    void netServiceBrowserDidFindService(const WyrdNetService &service, bool moreComing) override;
    void netServiceBrowserDidRemoveService(const WyrdNetService &service, bool moreComing) override;

private:
    std::vector<WyrdNetService> m_services;
    WyrdBrowserDelegate *m_delegate = nullptr;
    // Declared last, so it is destroyed first, while the list its callbacks use still exists.
    std::unique_ptr<WyrdServiceBrowser> m_serviceBrowser;
};
