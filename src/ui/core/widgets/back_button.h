#pragma once

#include "ui/core/widgets/icon_button.h"

#include <QString>

// The back arrow of a page's app bar, labelled "Back": it pops the router when
// there is a page to go back to, and otherwise goes to `fallbackLocation`.
class BackButton : public IconButton
{
    Q_OBJECT
public:
    explicit BackButton(QString fallbackLocation, QWidget *parent = nullptr);

    // What a click does.
    void goBack();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString _fallback;
};
