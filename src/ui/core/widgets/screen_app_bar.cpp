/*
 * Builds the bar at the top of a pushed page and the panel that replaces a page's content. Each
 * constructor creates its children, hands them to a layout and derives their object names from one
 * key, so the key "cart" yields "cart-back" and "cart-title". No text is set while building; the
 * owner fills in titles, message and action label afterwards.
 */
#include "ui/core/widgets/screen_app_bar.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/back_button.h"
#include "ui/core/widgets/clamped_label.h"
#include "ui/core/widgets/wrapping_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ScreenAppBar::ScreenAppBar(const QString &key, const QString &fallbackLocation, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(key + QStringLiteral("-app-bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(8);
    auto *back = new BackButton(fallbackLocation, this);
    back->setObjectName(key + QStringLiteral("-back"));
    row->addWidget(back);
    _title = new ClampedLabel(1, this);
    _title->setObjectName(key + QStringLiteral("-title"));
    setTextStyle(_title, TextStyle::TitleLarge);
    // The stretch gives the title the width the back button leaves over, which is the room it has
    // before it is cut.
    row->addWidget(_title, 1);
}

void ScreenAppBar::setTitle(const QString &title)
{
    _title->setFullText(title);
}

// The pictogram must not be null: it is reparented to the column, which then owns it and deletes
// it with the panel.
MessagePanel::MessagePanel(const QString &key, QWidget *pictogram, TextStyle titleStyle, int maxWidth,
                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(key);
    const ThemeMetrics &m = appTheme().metrics;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(m.spaceXl, m.spaceXl, m.spaceXl, m.spaceXl);
    outer->addStretch(1);
    auto *column = new QWidget(this);
    column->setMaximumWidth(maxWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(m.spaceS);
    pictogram->setParent(column);
    layout->addWidget(pictogram, 0, Qt::AlignHCenter);
    _title = boldWrappingLabel(column, titleStyle);
    _title->setAlignment(Qt::AlignCenter);
    layout->addWidget(_title);
    _text = wrappingLabel(column, TextStyle::BodyMedium, TextTone::Variant);
    _text->setAlignment(Qt::AlignCenter);
    layout->addWidget(_text);
    layout->addSpacing(m.spaceS);
    _action = new QPushButton(column);
    _action->setObjectName(key + QStringLiteral("-action"));
    layout->addWidget(_action, 0, Qt::AlignHCenter);
    // Stretches either side, not an alignment: the column then takes the
    // width it is laid out at, and its wrapped lines get their full height.
    auto *centre = new QHBoxLayout;
    // The column's 100 against 1 on each side lets it grow to its maximum first. In a row 1000
    // wide with a maximum of 400, each side gets 300.
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(2);
}
