/*
 * Builds a centred column of badge or pictogram, title, message and button, then lets setters fill
 * it. The constructor makes every part but the pictogram and keeps the labels hidden until a
 * setter gives them words. A click on the button leaves as actionTriggered(), and the owner
 * decides what it does. For the error kind the button starts as a retry: changeEvent() renews its
 * label on a language change and its icon on a palette change.
 */
#include "ui/core/widgets/state_message.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/widgets/icon_badge.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/kit_texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int errorBadgeSize = 56;
constexpr int maxTextWidth = 420;

} // namespace

StateMessage::StateMessage(Kind kind, QWidget *parent)
    : QWidget(parent)
    , _kind(kind)
{
    const ThemeMetrics &m = appTheme().metrics;
    // A column of at most maxTextWidth, centred: wrapped labels then get
    // their full height for the width they have.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(m.spaceXl, m.spaceXl, m.spaceXl, m.spaceXl);
    outer->addStretch(1);
    auto *column = new QWidget(this);
    column->setMaximumWidth(maxTextWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch of 100 against 1 on either side gives the column nearly all the width until it
    // reaches its maximum; the rest is then shared equally. With 1000 pixels inside the margins,
    // the column takes 420 and about 290 stay free on each side.
    outer->addWidget(column, 100);
    outer->addStretch(1);

    _column = new QVBoxLayout(column);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(m.spaceS);
    _column->addStretch(1);

    if (kind == Kind::Error) {
        _column->addWidget(new IconBadge(KitIcon::ErrorOutline, errorBadgeSize, IconBadge::Tone::Error, -1, 0.5, column),
                           0, Qt::AlignHCenter);
        _column->addSpacing(m.spaceS);
    }

    auto makeLabel = [column](TextStyle style) {
        auto *label = new QLabel(column);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        setTextStyle(label, style);
        // An explicit hide keeps the label hidden when its parent is shown, and a hidden widget
        // takes no room in the layout.
        label->hide();
        return label;
    };
    _title = makeLabel(TextStyle::TitleMedium);
    _column->addWidget(_title);
    _message = makeLabel(TextStyle::BodyMedium);
    setTextTone(_message, TextTone::Variant);
    _column->addWidget(_message);

    _action = new QPushButton(column);
    _action->setProperty("buttonStyle", kind == Kind::Error ? QStringLiteral("tonal") : QStringLiteral("text"));
    _action->setCursor(Qt::PointingHandCursor);
    _column->addSpacing(m.spaceS);
    _column->addWidget(_action, 0, Qt::AlignHCenter);
    connect(_action, &QPushButton::clicked, this, &StateMessage::actionTriggered);
    _column->addStretch(1);

    if (kind == Kind::Error) {
        _action->setText(localized(texts::kit::retry));
        updateActionIcon();
    } else {
        // The empty kind has no default action, so its button appears only once setActionText()
        // gets a text.
        _action->hide();
    }
}

void StateMessage::setPictogram(const QString &iconName)
{
    // The old pictogram goes first, so a second call replaces it and an empty name just removes
    // it.
    if (_pictogram) {
        _column->removeWidget(_pictogram);
        delete _pictogram;
        _pictogram = nullptr;
    }
    if (iconName.isEmpty()) {
        return;
    }
    _pictogram = new BrandNavigationIcon(iconName, false, 64, this);
    // Index 0 holds the leading stretch, so index 1 is the top of the visible content.
    _column->insertWidget(1, _pictogram, 0, Qt::AlignHCenter);
    _column->insertSpacing(2, appTheme().metrics.spaceS);
}

void StateMessage::setTitle(const QString &title)
{
    _title->setText(title);
    _title->setVisible(!title.isEmpty());
}

void StateMessage::setMessage(const QString &message)
{
    _message->setText(message);
    _message->setVisible(!message.isEmpty());
}

void StateMessage::setActionText(const QString &text)
{
    // From here on the text belongs to the owner, even an empty one: changeEvent() no longer puts
    // the retry label back.
    _customActionText = true;
    _action->setText(text);
    _action->setVisible(!text.isEmpty());
}

void StateMessage::updateActionIcon()
{
    if (_kind != Kind::Error) {
        return;
    }
    // The icon is made with a fixed colour and pixel ratio, so it cannot follow the theme by
    // itself and is made anew on each palette change.
    const QColor color = appTheme().colors.onSecondaryContainer;
    _action->setIcon(kitIcon(KitIcon::Refresh, 18, color, devicePixelRatioF()));
    _action->setIconSize(QSize(18, 18));
}

void StateMessage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && _kind == Kind::Error && !_customActionText) {
        _action->setText(localized(texts::kit::retry));
    }
    if (event->type() == QEvent::PaletteChange) {
        updateActionIcon();
    }
    QWidget::changeEvent(event);
}
