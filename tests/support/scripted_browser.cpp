/*
 * Plays the browser's part in a sign-in by walking the redirect chain asynchronously: open starts
 * it, and fetch calls itself for each hop until a URL outside the first one's origin has answered.
 */
#include "support/scripted_browser.h"

#include <QNetworkReply>
#include <QNetworkRequest>

void ScriptedBrowser::open(const QUrl &url)
{
    opened.append(url);
    if (beforeFollowing) {
        beforeFollowing(url);
    }
    if (follow) {
        fetch(url, url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment), 20);
    }
}

void ScriptedBrowser::fetch(const QUrl &url, const QUrl &origin, int hopsLeft)
{
    QNetworkRequest request(url);
    // Qt would otherwise follow redirects itself, and the hop that leaves the origin would go
    // unnoticed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = _network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url, origin, hopsLeft] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool leftProvider = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment) != origin;
        if (leftProvider) {
            landingUrl = url;
            landingStatus = status;
            landingPage = reply->readAll();
            return;
        }
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // The target may be relative, hence resolved. Starting from 20 hops, a redirect loop ends
        // after 21 requests with the landing fields untouched.
        if (status >= 300 && status < 400 && location.isValid() && hopsLeft > 0) {
            fetch(url.resolved(location), origin, hopsLeft - 1);
        }
    });
}
