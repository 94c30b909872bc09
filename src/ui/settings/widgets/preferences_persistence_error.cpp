/*
 * Stacks a wrapping message over a left-aligned retry button in an error card and keeps both in
 * step with the theme. The constructor creates the two children before it calls setTexts and
 * applyColors, since both dereference them. Later palette changes come back to applyColors through
 * changeEvent, and showing the card raises an accessibility alert that relies on the name setTexts
 * gave it.
 */
#include "ui/settings/widgets/preferences_persistence_error.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/kit_icons.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int retryIconSize = 18;

} // namespace

PreferencesPersistenceError::PreferencesPersistenceError(const QString &message, const QString &retryLabel,
                                                         std::function<void()> onRetry, QWidget *parent)
    : CardFrame(Variant::Outlined, parent)
{
    setObjectName(QStringLiteral("preferences-save-error"));
    setColor(CardColor::ErrorContainer);
    const ThemeMetrics &m = appTheme().metrics;
    setPadding(m.spaceL);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0); // the card keeps the padding
    column->setSpacing(m.spaceS);
    _message = new QLabel(this);
    // Plain text keeps characters such as < in a message literal; a label's default is to guess
    // whether its text is markup.
    _message->setTextFormat(Qt::PlainText);
    _message->setWordWrap(true);
    setTextStyle(_message, TextStyle::BodyMedium);
    column->addWidget(_message);

    _retry = new QPushButton(this);
    _retry->setObjectName(QStringLiteral("preferences-save-retry"));
    _retry->setProperty("buttonStyle", QStringLiteral("text"));
    _retry->setCursor(Qt::PointingHandCursor);
    _retry->setIconSize(QSize(retryIconSize, retryIconSize));
    column->addWidget(_retry, 0, Qt::AlignLeft);
    // The connection owns the callback from here on. An empty function is allowed, and a click
    // then does nothing.
    connect(_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry) {
            onRetry();
        }
    });

    setTexts(message, retryLabel);
    applyColors();
}

void PreferencesPersistenceError::setTexts(const QString &message, const QString &retryLabel)
{
    _message->setText(message);
    _retry->setText(retryLabel);
    // The alert in showEvent is raised on the card and not on the label, so the card itself must
    // carry the message as its name.
    setAccessibleName(message);
}

void PreferencesPersistenceError::applyColors()
{
    const ColorScheme &c = appTheme().colors;
    _message->setStyleSheet(QStringLiteral("color: %1;").arg(c.onErrorContainer.name(QColor::HexArgb)));
    // Colour and pixel ratio go in as plain values, so the icon has to be made again after a
    // palette change.
    _retry->setIcon(kitIcon(KitIcon::Refresh, retryIconSize, c.primary, devicePixelRatioF()));
}

void PreferencesPersistenceError::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
    CardFrame::changeEvent(event);
}

void PreferencesPersistenceError::showEvent(QShowEvent *event)
{
    CardFrame::showEvent(event);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
