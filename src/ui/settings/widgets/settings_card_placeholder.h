#pragma once

#include "l10n/app_localizations.h"
#include "ui/core/widgets/card_frame.h"

class QLabel;

// Holds the place of a settings card whose feature is not built yet: the
// card's title and a short note.
class SettingsCardPlaceholder : public CardFrame
{
    Q_OBJECT
public:
    SettingsCardPlaceholder(const Tr &title, const QString &key, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    Tr _title;
    QLabel *_titleLabel = nullptr;
    QLabel *_note = nullptr;
};
