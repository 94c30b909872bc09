/*
 * Builds a page from a title, a card with a message and, in the detail form, a back button and an
 * optional identifier line. The public constructor and detail() both end in one private
 * constructor, which creates the widgets and leaves their translated texts to its closing call of
 * retranslate(). The same method runs on a language change, so the Tr values are kept as members
 * and turned into strings anew each time.
 */
#include "ui/core/ui/placeholder_screen.h"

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

PlaceholderScreen::PlaceholderScreen(const Tr &title, const QString &pictogram, QWidget *parent)
    : PlaceholderScreen(title, pictogram, false, QString(), texts::shell::placeholderMessage)
{
    // The private constructor starts without a parent, so the given one is set here.
    setParent(parent);
}

PlaceholderScreen *PlaceholderScreen::detail(const Tr &title, const QString &identifier, const Tr &message)
{
    // The page has no parent yet, so it belongs to the caller until it is placed in a widget tree.
    return new PlaceholderScreen(title, QString(), true, identifier, message);
}

PlaceholderScreen::PlaceholderScreen(const Tr &title, const QString &pictogram, bool detail,
                                     const QString &identifier, const Tr &message)
    : QWidget(nullptr)
    , _title(title)
    , _message(message)
{
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.spaceXl, detail ? m.spaceM : m.spaceXl + 4, m.spaceXl, m.spaceXl);
    layout->setSpacing(m.spaceS);

    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceS);
    if (detail) {
        _back = new IconButton(KitIcon::ArrowBack, this);
        _back->setObjectName(QStringLiteral("page-back"));
        connect(_back, &ClickableWidget::clicked, this, [this] {
            // Looked up at the click, because the page has no parent while it is being built.
            if (auto *router = Router::of(this); router && router->canPop()) {
                router->pop();
            }
        });
        header->addWidget(_back);
    }
    _titleLabel = new QLabel(this);
    _titleLabel->setTextFormat(Qt::PlainText);
    setTextStyle(_titleLabel, detail ? TextStyle::TitleLarge : TextStyle::HeadlineMedium);
    header->addWidget(_titleLabel, 1);
    layout->addLayout(header);

    // The note sits on a card, centred in the upper part of the page.
    layout->addSpacing(detail ? m.spaceXxl * 2 : m.spaceXl);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *card = new CardFrame(this);
    card->setMaximumWidth(cardWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *cardLayout = new QVBoxLayout(card);
    card->setPadding(m.spaceS); // the message keeps its own margins
    cardLayout->setContentsMargins(0, 0, 0, 0);
    _state = new StateMessage(StateMessage::Kind::Empty, card);
    _state->setPictogram(pictogram);
    cardLayout->addWidget(_state);
    // The card outweighs the stretches 100 to 1 until it reaches its maximum width, then they
    // share the rest: in a row 1000 wide the card takes 560 and about 220 stays free on each side.
    row->addWidget(card, 100);
    row->addStretch(1);
    layout->addLayout(row);
    if (detail && !identifier.isEmpty()) {
        auto *id = new QLabel(identifier, this);
        id->setObjectName(QStringLiteral("page-identifier"));
        id->setTextFormat(Qt::PlainText);
        id->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setTextStyle(id, TextStyle::BodySmall);
        setTextTone(id, TextTone::Variant);
        layout->addSpacing(m.spaceM);
        layout->addWidget(id, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    // Must come after the title label and the message exist, since it writes into both.
    retranslate();
}

QString PlaceholderScreen::title() const
{
    // Read from the label, so it is in the language of the last retranslate().
    return _titleLabel->text();
}

void PlaceholderScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void PlaceholderScreen::retranslate()
{
    _titleLabel->setText(localized(_title));
    _state->setMessage(localized(_message));
    // Null on a destination's screen, which has no back button.
    if (_back) {
        _back->setAccessibleName(localized(texts::kit::back));
    }
}
