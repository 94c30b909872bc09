/*
 * Builds a centred column with an icon, two texts and a button for an empty search result. The
 * widget holds no filter state: its owner tells it whether filters are active, which shows or
 * hides the button, and a click is only passed on as clearFiltersRequested(). Texts and button
 * icon are set by two helpers that run once at construction and again when the language or the
 * palette changes.
 */
#include "ui/library/widgets/library_empty_results.h"

#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/icon_badge.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/library/texts/library_texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int badgeSize = 72;

} // namespace

LibraryEmptyResults::LibraryEmptyResults(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("library-empty-results"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(m.spaceXl, m.spaceXxl, m.spaceXl, m.spaceXxl);
    outer->addStretch(1);
    auto *column = new QWidget(this);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // With 100 parts against 1 on each side, the column takes nearly all the width until it
    // reaches maxWidth; the rest is then shared equally by the two stretches, which keeps it
    // centred.
    outer->addWidget(column, 100);
    outer->addStretch(1);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spaceS);
    layout->addStretch(1);
    layout->addWidget(new IconBadge(KitIcon::SearchOff, badgeSize, IconBadge::Tone::Secondary, -1, 0.45, column), 0,
                      Qt::AlignHCenter);
    layout->addSpacing(m.spaceS);
    auto makeLabel = [column](TextStyle style) {
        auto *label = new QLabel(column);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setTextStyle(label, style);
        return label;
    };
    _title = makeLabel(TextStyle::TitleLarge);
    _title->setObjectName(QStringLiteral("library-empty-title"));
    layout->addWidget(_title);
    _text = makeLabel(TextStyle::BodyMedium);
    setTextTone(_text, TextTone::Variant);
    layout->addWidget(_text);
    layout->addSpacing(m.spaceS);
    _clear = new QPushButton(column);
    _clear->setObjectName(QStringLiteral("empty-clear-library-filters"));
    _clear->setProperty("buttonStyle", QStringLiteral("outlined"));
    _clear->setCursor(Qt::PointingHandCursor);
    // Stays hidden until setHasActiveFilters(true).
    _clear->hide();
    connect(_clear, &QPushButton::clicked, this, &LibraryEmptyResults::clearFiltersRequested);
    layout->addWidget(_clear, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // Both helpers use the labels or the button without a null check, so they must run after all
    // of these exist.
    retranslate();
    updateButtonIcon();
}

void LibraryEmptyResults::setHasActiveFilters(bool active)
{
    _clear->setVisible(active);
}

void LibraryEmptyResults::retranslate()
{
    _title->setText(localized(texts::library::emptyTitle));
    _text->setText(localized(texts::library::emptyText));
    _clear->setText(localized(texts::library::clearFilters));
}

void LibraryEmptyResults::updateButtonIcon()
{
    // The colour is passed in when the icon is made, so a new palette needs a new icon.
    _clear->setIcon(kitIcon(KitIcon::FilterOff, 18, appTheme().colors.primary, devicePixelRatioF()));
    _clear->setIconSize(QSize(18, 18));
}

void LibraryEmptyResults::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        updateButtonIcon();
    }
    QWidget::changeEvent(event);
}
