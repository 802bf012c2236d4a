#pragma once

#include "preview/WyrdNetService.h"

// Hears what a service browser finds, on the main thread.
class WyrdServiceBrowserDelegate {
public:
    virtual ~WyrdServiceBrowserDelegate() = default;
    virtual void netServiceBrowserDidFindService(const WyrdNetService &service, bool moreComing) = 0;
    virtual void netServiceBrowserDidRemoveService(const WyrdNetService &service, bool moreComing) = 0;
};

// Searches the network for services of one type in one domain until destroyed. The link's
// browser takes one, so tests inject their own.
class WyrdServiceBrowser {
public:
    virtual ~WyrdServiceBrowser() = default;
    virtual void searchForServicesOfType(const QString &type, const QString &domain,
                                         WyrdServiceBrowserDelegate *delegate) = 0;
};
