#pragma once

#include <QUrl>

// Opens a URL in the user's browser, without waiting for anything.
class BrowserLauncher
{
public:
    virtual ~BrowserLauncher() = default;
    virtual void open(const QUrl &url) = 0;
};

// The system browser (QDesktopServices).
class DesktopBrowserLauncher final : public BrowserLauncher
{
public:
    void open(const QUrl &url) override;
};
