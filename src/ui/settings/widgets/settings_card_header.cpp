/*
 * Builds a card's header row and returns its layout with both labels, leaving the caller to place
 * the row and fill in the texts.
 */
#include "ui/settings/widgets/settings_card_header.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/wrapping_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingsCardHeader makeSettingsCardHeader(QWidget *card, QWidget *mark, const char *titleName)
{
    const ThemeMetrics &m = appTheme().metrics;
    SettingsCardHeader header;
    // Created without a parent, so the row belongs to the caller until it is added to a layout or
    // widget.
    header.row = new QHBoxLayout;
    header.row->setSpacing(m.spaceL);
    header.row->addWidget(mark, 0, Qt::AlignTop);
    auto *headerText = new QVBoxLayout;
    headerText->setSpacing(m.spaceXs);
    header.title = wrappingLabel(card, TextStyle::TitleLarge);
    header.title->setObjectName(QString::fromLatin1(titleName));
    setTextEmphasis(header.title, TextEmphasis::Bold);
    headerText->addWidget(header.title);
    header.text = wrappingLabel(card, TextStyle::BodyMedium, TextTone::Variant);
    headerText->addWidget(header.text);
    // Takes the spare height, so both labels stay at the top beside the mark.
    headerText->addStretch(1);
    header.row->addLayout(headerText, 1);
    return header;
}
