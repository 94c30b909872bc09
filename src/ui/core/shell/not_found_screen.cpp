/*
 * Builds the page for an unmatched location: an app bar above a card of limited width that holds
 * an empty-state message. The constructor lays out the widgets without their texts; retranslate()
 * fills those in, at the end of construction and again at each language change.
 */
#include "ui/core/shell/not_found_screen.h"

#include "routing/route_paths.h"
#include "ui/core/shell/shell_texts.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/clamped_label.h"
#include "ui/core/widgets/screen_app_bar.h"
#include "ui/core/widgets/state_message.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int cardWidth = 560;

} // namespace

NotFoundScreen::NotFoundScreen(QWidget *parent)
    : QWidget(parent)
{
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, m.spaceXl);
    layout->setSpacing(m.spaceS);
    _appBar = new ScreenAppBar(QStringLiteral("page"), routes::discover, this);
    layout->addWidget(_appBar);

    // The note sits on a card, centred in the upper part of the page.
    layout->addSpacing(m.spaceXxl * 2);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(m.spaceXl, 0, m.spaceXl, 0);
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
    // A stretch of 100 against 1 on each side gives the card nearly the whole row until it reaches
    // cardWidth. The width left over then goes evenly to the two side stretches, which keeps the
    // card centred.
    row->addWidget(card, 100);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    // Uses _appBar and _state, so it has to come after both are made.
    retranslate();
}

QString NotFoundScreen::title() const
{
    return _appBar->title()->fullText();
}

void NotFoundScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void NotFoundScreen::retranslate()
{
    _appBar->setTitle(localized(texts::shell::notFound));
    _state->setMessage(localized(texts::shell::notFoundMessage));
}
