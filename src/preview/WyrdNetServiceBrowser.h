#pragma once

#include <memory>

#include "preview/WyrdServiceBrowser.h"

// The service browser of the local network: Avahi's dns_sd compatibility API, its socket
// watched on the event loop of the thread that starts the search (the main thread). Found
// records carry name, type and domain only; their streams find the address when opened.
// Without a running daemon the search logs once and finds nothing.
class WyrdNetServiceBrowser : public WyrdServiceBrowser {
public:
    WyrdNetServiceBrowser();
    ~WyrdNetServiceBrowser() override;
    WyrdNetServiceBrowser(const WyrdNetServiceBrowser &) = delete;
    WyrdNetServiceBrowser &operator=(const WyrdNetServiceBrowser &) = delete;

    // One search per browser; a second call is ignored.
    void searchForServicesOfType(const QString &type, const QString &domain,
                                 WyrdServiceBrowserDelegate *delegate) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
