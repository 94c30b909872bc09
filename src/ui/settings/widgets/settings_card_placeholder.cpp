/*
 * Fills a card with a title and a note, and sets both texts again when the language changes.
 */
#include "ui/settings/widgets/settings_card_placeholder.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/shell_texts.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

SettingsCardPlaceholder::SettingsCardPlaceholder(const Tr &title, const QString &key, QWidget *parent)
    : CardFrame(parent)
    , _title(title)
{
    setObjectName(key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0); // the card keeps the padding
    column->setSpacing(appTheme().metrics.spaceXs);
    _titleLabel = new QLabel(this);
    // Plain text keeps markup characters in a translation from being read as rich text.
    _titleLabel->setTextFormat(Qt::PlainText);
    setTextStyle(_titleLabel, TextStyle::TitleMedium);
    column->addWidget(_titleLabel);
    _note = new QLabel(this);
    _note->setTextFormat(Qt::PlainText);
    _note->setWordWrap(true);
    setTextStyle(_note, TextStyle::BodyMedium);
    setTextTone(_note, TextTone::Variant);
    column->addWidget(_note);
    // Must come after both labels are created, as retranslate() uses them unchecked.
    retranslate();
}

void SettingsCardPlaceholder::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    CardFrame::changeEvent(event);
}

void SettingsCardPlaceholder::retranslate()
{
    // Resolved from the stored Tr on each call, because a finished string would stay in the old
    // language.
    _titleLabel->setText(localized(_title));
    _note->setText(localized(texts::shell::placeholderMessage));
}
