/*
 * An arrow button that leaves its page through the router it finds from itself, and that renews
 * its accessible name when the language changes.
 */
#include "ui/core/widgets/back_button.h"

#include "routing/router.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/kit_texts.h"

#include <QEvent>

BackButton::BackButton(QString fallbackLocation, QWidget *parent)
    : IconButton(KitIcon::ArrowBack, parent)
    , _fallback(std::move(fallbackLocation))
{
    setAccessibleName(localized(texts::kit::back));
    connect(this, &ClickableWidget::clicked, this, &BackButton::goBack);
}

void BackButton::goBack()
{
    // Looked up at each click, so a button without a router just does nothing.
    Router *router = Router::of(this);
    if (!router) {
        return;
    }
    if (router->canPop()) {
        router->pop();
    } else {
        router->go(_fallback);
    }
}

void BackButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(localized(texts::kit::back));
    }
    IconButton::changeEvent(event);
}
