/*
 * Shows a page header with a back button above a centred card that holds the "not found" message.
 * The constructor builds the widgets without their texts; retranslate() fills these in, at the end
 * of construction and again on each language change, so it needs all three members to exist.
 */
#include "ui/core/ui/not_found_screen.h"

#include "routing/router.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/shell_texts.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/kit_texts.h"
#include "ui/core/widgets/state_message.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int cardWidth = 560;

} // namespace

NotFoundScreen::NotFoundScreen(QWidget *parent)
    : QWidget(parent)
{
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.spaceXl, m.spaceM, m.spaceXl, m.spaceXl);
    layout->setSpacing(m.spaceS);

    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceS);
    _back = new IconButton(KitIcon::ArrowBack, this);
    _back->setObjectName(QStringLiteral("page-back"));
    connect(_back, &ClickableWidget::clicked, this, [this] {
        // The router is looked up at the click, not at construction, so the screen can be built
        // before it is placed under one. With no router or nothing to go back to, the click does
        // nothing.
        if (auto *router = Router::of(this); router && router->canPop()) {
            router->pop();
        }
    });
    header->addWidget(_back);
    _titleLabel = new QLabel(this);
    _titleLabel->setTextFormat(Qt::PlainText);
    setTextStyle(_titleLabel, TextStyle::TitleLarge);
    header->addWidget(_titleLabel, 1);
    layout->addLayout(header);

    // The note sits on a card, centred in the upper part of the page.
    layout->addSpacing(m.spaceXxl * 2);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *card = new CardFrame(this);
    card->setMaximumWidth(cardWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *cardLayout = new QVBoxLayout(card);
    card->setPadding(m.spaceS); // the message keeps its own margins
    cardLayout->setContentsMargins(0, 0, 0, 0);
    _state = new StateMessage(StateMessage::Kind::Empty, card);
    _state->setPictogram(QString());
    cardLayout->addWidget(_state);
    // The factor 100 against 1 on either side gives the card nearly the whole row until it reaches
    // its maximum of 560. Beyond that the two stretches share the rest: a row of 1000 leaves about
    // 220 on each side.
    row->addWidget(card, 100);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    retranslate();
}

QString NotFoundScreen::title() const
{
    return _titleLabel->text();
}

void NotFoundScreen::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void NotFoundScreen::retranslate()
{
    _titleLabel->setText(localized(texts::shell::notFound));
    _state->setMessage(localized(texts::shell::notFoundMessage));
    _back->setAccessibleName(localized(texts::kit::back));
}
