/*
 * Hands a URL to the desktop's default handler through QDesktopServices.
 */
#include "data/services/auth/oidc/browser_launcher.h"

#include <QDesktopServices>

void DesktopBrowserLauncher::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
