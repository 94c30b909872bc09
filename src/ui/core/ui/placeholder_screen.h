#pragma once

#include "l10n/app_localizations.h"

#include <QWidget>

class QLabel;
class StateMessage;

// Stands in for a screen that is not built yet: its title, a pictogram and a
// short note. A detail placeholder has a back button and shows the
// identifier it was opened with.
class PlaceholderScreen : public QWidget
{
    Q_OBJECT
public:
    // A destination's screen.
    PlaceholderScreen(const Tr &title, const QString &pictogram, QWidget *parent = nullptr);
    // A page above the shell, opened with `identifier` (may be empty).
    static PlaceholderScreen *detail(const Tr &title, const QString &identifier, const Tr &message);

    QString title() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    PlaceholderScreen(const Tr &title, const QString &pictogram, bool detail, const QString &identifier,
                      const Tr &message);
    void retranslate();

    Tr _title;
    Tr _message;
    QLabel *_titleLabel = nullptr;
    StateMessage *_state = nullptr;
    class IconButton *_back = nullptr;
};
