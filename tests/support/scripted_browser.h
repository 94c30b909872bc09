#pragma once

#include "data/services/auth/oidc/browser_launcher.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>

// The browser of the sign-in tests. Every URL opened is kept; with `follow`
// on it is then fetched like a browser would after the user signed in: it
// follows redirects (keeping cookies) within the provider's origin, and the
// first redirect that leaves it (the loopback redirect) is fetched once, its
// answer kept as the landing page.
class ScriptedBrowser final : public BrowserLauncher
{
public:
    void open(const QUrl &url) override;

    bool follow = true;
    // Called with each URL opened before it is followed.
    std::function<void(const QUrl &)> beforeFollowing;

    QList<QUrl> opened;
    QUrl landingUrl; // the redirect that left the provider
    int landingStatus = 0;
    QByteArray landingPage;

private:
    void fetch(const QUrl &url, const QUrl &origin, int hopsLeft);

    QNetworkAccessManager _network;
};
