#pragma once

#include "l10n/app_localizations.h"

#include <QWidget>

class ScreenAppBar;
class StateMessage;

// The page of a location no route matches: "Page not found" with a short
// note and a back button, above the shell.
class NotFoundScreen : public QWidget
{
    Q_OBJECT
public:
    explicit NotFoundScreen(QWidget *parent = nullptr);

    QString title() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    ScreenAppBar *_appBar = nullptr;
    StateMessage *_state = nullptr;
};
