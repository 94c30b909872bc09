/*
 * Shows the cook's timers from snapshots handed in by a caller: a card for the next manual signal
 * and a section with one tile per timer. The card and the section keep what they need of the last
 * snapshot, so a language change can rewrite the texts without a new one. Presses on the action
 * buttons change no timer here; they leave as signals with the timer's id, and the display follows
 * when the next setState arrives. No clock runs in between, so a countdown moves on with each new
 * snapshot. Screen-reader announcements are tied to changes of state, which is why the last shown
 * state is remembered.
 */
#include "ui/cook/widgets/timer_widgets.h"

#include "ui/cook/widgets/cook_dialogs.h"
#include "ui/cook/widgets/cook_pictograms.h"
#include "ui/cook/widgets/cook_widget_texts.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/focus_landing.h"
#include "ui/core/widgets/press_guard.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace t = texts::cookWidgets;

namespace {

constexpr int interventionPictogram = 34;
constexpr int sectionPictogram = 30;
constexpr int badgeSize = 52;

// The stopwatch on a circular badge.
class PictogramBadge : public QWidget
{
public:
    // Takes the content over as its child and centres it by the size it has at this moment, so the
    // content must have its final size before it is passed in. Content 34 wide lands at (52 - 34)
    // / 2 = 9 from the left edge.
    PictogramBadge(QWidget *content, QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(badgeSize, badgeSize);
        content->setParent(this);
        content->move((badgeSize - content->width()) / 2, (badgeSize - content->height()) / 2);
    }

    void setTone(CookTone tone)
    {
        _tone = tone;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is looked up from the tone at each paint and drawn at 14 % opacity; nothing
        // is cached, so a repaint is enough after a tone change.
        painter.setBrush(withOpacity(TabularLabel::toneColor(_tone), 0.14));
        painter.drawEllipse(rect());
    }

private:
    CookTone _tone = CookTone::Tertiary;
};

// Names the status for the notice's object name. The switch has no default, which lets the
// compiler warn when a status is added; Failed leaves the switch to share the final return, so a
// value outside the enum also ends up as "failed".
QString noticeName(CookTimerNotificationStatus status)
{
    switch (status) {
    case CookTimerNotificationStatus::NotRequested:
        return QStringLiteral("notRequested");
    case CookTimerNotificationStatus::Ready:
        return QStringLiteral("ready");
    case CookTimerNotificationStatus::Approximate:
        return QStringLiteral("approximate");
    case CookTimerNotificationStatus::Denied:
        return QStringLiteral("denied");
    case CookTimerNotificationStatus::Unsupported:
        return QStringLiteral("unsupported");
    case CookTimerNotificationStatus::Failed:
        break;
    }
    return QStringLiteral("failed");
}

// Hands back the untranslated text by reference and leaves localizing to the caller, so the same
// status gives new wording after a language change. Its cases must stay in step with noticeName.
const Tr &noticeText(CookTimerNotificationStatus status)
{
    switch (status) {
    case CookTimerNotificationStatus::NotRequested:
        return t::noticeNotRequested;
    case CookTimerNotificationStatus::Ready:
        return t::noticeReady;
    case CookTimerNotificationStatus::Approximate:
        return t::noticeApproximate;
    case CookTimerNotificationStatus::Denied:
        return t::noticeDenied;
    case CookTimerNotificationStatus::Unsupported:
        return t::noticeUnsupported;
    case CookTimerNotificationStatus::Failed:
        break;
    }
    return t::noticeFailed;
}

// The status the notice speaks of: a failure concerns the timers there are;
// with none, nothing has failed to be announced yet (the next timer tries again).
CookTimerNotificationStatus noticeStatus(const TimerSectionState &state)
{
    if (state.notificationStatus == CookTimerNotificationStatus::Failed && state.timers.isEmpty()) {
        return CookTimerNotificationStatus::NotRequested;
    }
    return state.notificationStatus;
}

// Compares position by position, so the same ids in another order count as different and lead to a
// rebuild. A true result guarantees that tile i belongs to timer i, which the update loop in
// setState relies on. Two empty lists are the same.
bool sameTimerIds(const QList<CookTimer> &timers, const QList<TimerTile *> &tiles)
{
    if (timers.size() != tiles.size()) {
        return false;
    }
    for (qsizetype i = 0; i < timers.size(); ++i) {
        if (timers[i].timerId() != tiles[i]->timerId()) {
            return false;
        }
    }
    return true;
}

} // namespace

// Builds all widgets once; later states change texts, tones and visibility but create nothing. The
// actions sit in their own widget beside the card, so they can be hidden together while the card
// stays.
NextInterventionCard::NextInterventionCard(QWidget *parent)
    : QWidget(parent)
{
    const ThemeMetrics &m = appTheme().metrics;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(m.spaceS);

    _card = new TintedPanel(CookTone::Tertiary, 0.12, 0.46, this);
    _card->setObjectName(QStringLiteral("cook-next-intervention"));
    // The keyboard passes over the card, which has nothing to press; the action buttons are what
    // takes the focus.
    _card->setFocusPolicy(Qt::NoFocus);
    auto *cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(m.spaceL, m.spaceL, m.spaceL, m.spaceL);
    cardLayout->setSpacing(m.spaceM);
    auto *row = new QHBoxLayout;
    row->setSpacing(m.spaceM);
    _pictogram = new TimerPictogram(interventionPictogram, CookTone::Tertiary);
    row->addWidget(new PictogramBadge(_pictogram, _card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = new ToneLabel(TextStyle::TitleMedium, CookTone::TertiaryText, _card);
    _title->setBold(true);
    texts->addWidget(_title);
    _line = cookText(TextStyle::BodyLarge, _card);
    _line->setObjectName(QStringLiteral("cook-next-intervention-label"));
    texts->addWidget(_line);
    _dueCount = new ToneLabel(TextStyle::BodyMedium, CookTone::Error, _card);
    _dueCount->setObjectName(QStringLiteral("cook-next-intervention-due-count"));
    texts->addWidget(_dueCount);
    row->addLayout(texts, 1);
    _value = new TabularLabel(TextStyle::DisplaySmall, _card);
    _value->setObjectName(QStringLiteral("cook-next-intervention-value"));
    _value->setBold(true);
    _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(_value, 0, Qt::AlignVCenter);
    cardLayout->addLayout(row);
    _note = cookText(TextStyle::BodySmall, _card);
    setTextTone(_note, TextTone::Variant);
    cardLayout->addWidget(_note);
    outer->addWidget(_card);

    _actions = new QWidget(this);
    auto *actions = new QHBoxLayout(_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(m.spaceS);
    actions->addStretch(1);
    _repeat = cookButton(QStringLiteral("cook-next-intervention-repeat"), QStringLiteral("tonal"), _actions);
    _snooze = cookButton(QStringLiteral("cook-next-intervention-snooze"), QStringLiteral("outlined"), _actions);
    _acknowledge = cookButton(QStringLiteral("cook-next-intervention-acknowledge"), QStringLiteral("filled"), _actions);
    actions->addWidget(_repeat);
    actions->addWidget(_snooze);
    actions->addWidget(_acknowledge);
    outer->addWidget(_actions);

    // The three handlers read the intervention at the moment of the press, not when they are
    // connected, so they act on the timer now held. The check covers a click that arrives after
    // the intervention has been cleared.
    connect(_repeat, &QPushButton::clicked, this, [this] {
        if (_intervention) {
            Q_EMIT repeatRequested(_intervention->timer().timerId(), _intervention->timer().duration());
        }
    });
    connect(_snooze, &QPushButton::clicked, this, [this] {
        if (_intervention) {
            Q_EMIT snoozeRequested(_intervention->timer().timerId());
        }
    });
    connect(_acknowledge, &QPushButton::clicked, this, [this] {
        if (_intervention) {
            Q_EMIT acknowledgeRequested(_intervention->timer().timerId());
        }
    });
    // Hidden until a state brings an intervention.
    hide();
}

void NextInterventionCard::setState(const NextInterventionState &state)
{
    _intervention = state.intervention;
    setVisible(_intervention.has_value());
    // The actions that come with a due signal, or come to act on another
    // timer's, take no press aimed at what stood there a moment before.
    const bool due = _intervention && _intervention->state() == CookInterventionState::Due;
    // An empty id stands for "no actions on show", which covers both an upcoming signal and no
    // signal at all.
    const QString actingOn = due ? _intervention->timer().timerId() : QString();
    // Timer A due in two states running holds nothing, so ordinary updates do not block the
    // buttons. A due followed by B due holds them, and so does A due, then upcoming, then due
    // again, because the state in between cleared the remembered id.
    if (!actingOn.isEmpty() && actingOn != _actingOn) {
        for (QWidget *action : {_repeat, _snooze, _acknowledge}) {
            press_guard::hold(action);
        }
    }
    _actingOn = actingOn;
    if (!_intervention) {
        // Forgetting the shown state lets the next due signal be announced even if the card was
        // last seen as due. The texts of the hidden card stay as they were and are rewritten when
        // an intervention returns.
        _shownDue.reset();
        return;
    }
    _repeat->setEnabled(!state.busy);
    _snooze->setEnabled(!state.busy);
    _acknowledge->setEnabled(!state.busy);
    retranslate();
}

// Rewrites everything that depends on the held intervention, not just the words: tones, visibility
// and the accessible name too. It runs for each state and for a language change, so it must give
// the same result when called twice; the check on _shownDue at the end keeps the repeat silent.
void NextInterventionCard::retranslate()
{
    if (!_intervention) {
        return;
    }
    const bool due = _intervention->state() == CookInterventionState::Due;
    const QString label = _intervention->timer().label();
    const CookTone tone = due ? CookTone::Error : CookTone::Tertiary;
    _card->setTint(tone, 0.12, 0.46);
    _pictogram->setTone(tone);
    // The cast holds because the constructor put the stopwatch directly into a PictogramBadge,
    // which made itself the parent. Another widget between the two would make this cast invalid.
    static_cast<PictogramBadge *>(_pictogram->parentWidget())->setTone(tone);
    const CookTone textTone = due ? CookTone::Error : CookTone::TertiaryText;
    _title->setTone(textTone);
    _value->setTone(textTone);
    _title->setText(localized(due ? t::interventionDueTitle : t::interventionUpcomingTitle));
    _line->setText(localized(due ? t::interventionDueLine : t::interventionUpcomingLine).arg(label));
    const QString remaining = formatCookDuration(_intervention->remaining());
    _value->setText(due ? localized(t::interventionNow) : remaining);
    _dueCount->setVisible(due);
    const int dueCount = _intervention->dueCount();
    _dueCount->setText(localizedCount(t::dueCount, dueCount));
    _note->setText(localized(t::interventionNote));
    // Set ahead of the announcement below, so that the alert goes out when the card already
    // describes the due state.
    _card->setAccessibleName(due ? localized(t::interventionDueLabel, dueCount).arg(label).arg(dueCount)
                                 : localized(t::interventionUpcomingLabel).arg(label, remaining));
    _actions->setVisible(due);
    _repeat->setText(localized(t::repeatIn).arg(formatCookTimerInterval(_intervention->timer().duration())));
    // For a timer of exactly five minutes, repeating it and being reminded in five minutes are the
    // same delay, so one button is enough. A ten-minute timer shows both.
    _snooze->setVisible(_intervention->timer().duration() != std::chrono::seconds(300));
    _snooze->setText(localized(t::remindInFive));
    _acknowledge->setText(localized(t::acknowledge));
    // The optional compares unequal to true both when it is empty and when it is false. A card
    // that first appears already due is therefore announced, as is a change from upcoming to due,
    // while further updates of a due card are not.
    if (due && _shownDue != true) {
        announce(_card);
    }
    _shownDue = due;
}

void NextInterventionCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

// Lays out the header, the notice, the empty line and a nested layout for the tiles. The closing
// retranslate is needed because setState rewrites these texts when the notice changes, and a first
// state with the default status would otherwise leave them blank.
TimerSection::TimerSection(QWidget *parent)
    : CardFrame(Variant::Filled, parent)
{
    setObjectName(QStringLiteral("cook-timer-section"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(m.spaceM);
    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceM);
    header->addWidget(new TimerPictogram(sectionPictogram, CookTone::Primary, this), 0, Qt::AlignVCenter);
    _title = cookText(TextStyle::TitleLarge, this);
    header->addWidget(_title, 1);
    _add = cookButton(QStringLiteral("cook-add-timer"), QStringLiteral("filled"), this);
    connect(_add, &QPushButton::clicked, this, &TimerSection::askForTimer);
    header->addWidget(_add, 0, Qt::AlignVCenter);
    layout->addLayout(header);
    _notice = cookText(TextStyle::BodyMedium, this);
    setTextTone(_notice, TextTone::Variant);
    layout->addWidget(_notice);
    _empty = cookText(TextStyle::BodyLarge, this);
    _empty->setObjectName(QStringLiteral("cook-timers-empty"));
    layout->addWidget(_empty);
    // Tiles get a layout of their own, so replacing them leaves the header and the notice
    // untouched.
    _tiles = new QVBoxLayout;
    _tiles->setSpacing(m.spaceS);
    layout->addLayout(_tiles);
    retranslate();
}

// The section adds no tile for the draft itself. The draft goes out as a signal, and the tile
// appears once a state lists the new timer.
void TimerSection::askForTimer()
{
    whenAnswered(this, AddTimerDialog::ask(this, AddTimerRequest{}),
                 [this](const TimerDraft &draft) { Q_EMIT timerDrafted(draft); });
}

// Works in two stages: the tiles are rebuilt if the ids or their order changed, and then each tile
// is given its timer in either case. Plain clock updates skip the first stage and so keep the
// focus and the widgets.
void TimerSection::setState(const TimerSectionState &state)
{
    // Compares what the notice says, not the raw status. If the status is Failed with no timers,
    // the notice reads as NotRequested; when the first timer arrives and the status is still
    // Failed, the notice changes although the status did not.
    const CookTimerNotificationStatus before = noticeStatus(_state);
    _state = state;
    _add->setEnabled(!state.busy);
    if (!sameTimerIds(state.timers, _tileWidgets)) {
        // A tile that goes with the focus (its "Remove" pressed) leaves it on
        // the tile that takes its place, or on the list when none does: the
        // page, kept where it is around the focus, does not move.
        QWidget *focused = QApplication::focusWidget();
        // Looks for the tile itself or a tile around the focused widget, since the focus may sit
        // on the button inside. This has to happen before the tiles are deleted, because deleting
        // a focused widget takes the focus away.
        const auto hadFocus = std::find_if(_tileWidgets.cbegin(), _tileWidgets.cend(), [focused](QWidget *tile) {
            return focused && (tile == focused || tile->isAncestorOf(focused));
        });
        // With three tiles and the focus in the second this is 1. The value -1 means the focus is
        // elsewhere, and then it is left alone.
        const qsizetype focusedAt = hadFocus == _tileWidgets.cend() ? -1 : hadFocus - _tileWidgets.cbegin();
        // The old ids are copied while the tiles still exist; below they tell which timer stood at
        // each position.
        QStringList shownIds;
        for (const TimerTile *tile : std::as_const(_tileWidgets)) {
            shownIds << tile->timerId();
        }
        // Deletes at once; a deleted widget also drops out of its layout, so _tiles is empty when
        // the new tiles are added.
        qDeleteAll(_tileWidgets);
        _tileWidgets.clear();
        for (const CookTimer &timer : state.timers) {
            auto *tile = new TimerTile(timer.timerId(), this);
            connect(tile, &TimerTile::removeRequested, this, &TimerSection::removeRequested);
            _tiles->addWidget(tile);
            // A tile that stands where another timer's stood (the next one
            // after a removal) takes no press aimed at the one before.
            if (isVisible() && _tileWidgets.size() < shownIds.size()
                && shownIds.at(_tileWidgets.size()) != timer.timerId()) {
                // The size of the list is the position of the tile being made, as it is appended
                // afterwards. If A, B and C were shown and A goes, B and C both move to another
                // timer's place and are held. If C goes, A and B stay in place and are not, and a
                // tile beyond the old end replaces nothing.
                tile->holdPresses();
            }
            _tileWidgets.append(tile);
        }
        if (focusedAt >= 0) {
            // If the last of three tiles had the focus, focusedAt is 2; with two tiles left min(2,
            // 1) picks the new last one.
            QWidget *landing = _tileWidgets.isEmpty() ? static_cast<QWidget *>(this)
                                                      : _tileWidgets.at(std::min(focusedAt, _tileWidgets.size() - 1));
            // A child added to a parent that is already visible is not shown until the event loop
            // runs, and a hidden widget cannot take the focus, so it is shown here first.
            landing->show();
            focus_landing::landOn(landing);
        }
    }
    // Runs after the rebuild, so both lists have the same length and order and one index serves
    // both.
    for (qsizetype i = 0; i < state.timers.size(); ++i) {
        _tileWidgets[i]->setTimer(state.timers[i], state.now, state.busy);
    }
    _empty->setVisible(state.timers.isEmpty());
    const CookTimerNotificationStatus shown = noticeStatus(state);
    // Limited to real changes, so a notice that stays "denied" is not announced again with each
    // clock update. The other statuses change the text quietly.
    if (before != shown) {
        retranslate();
        if (shown == CookTimerNotificationStatus::Denied || shown == CookTimerNotificationStatus::Failed) {
            announce(_notice);
        }
    }
}

void TimerSection::retranslate()
{
    _title->setText(localized(t::timersTitle));
    _add->setText(localized(t::addTimer));
    // The object name carries the status, for example "cook-timer-notification-denied", and
    // changes with it.
    _notice->setObjectName(QStringLiteral("cook-timer-notification-") + noticeName(noticeStatus(_state)));
    _notice->setText(localized(noticeText(noticeStatus(_state))));
    _empty->setText(localized(t::noTimers));
}

void TimerSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The tiles do not handle the language change themselves; they are filled again from the
        // stored state. Its stored instant keeps the remaining times as they were.
        for (qsizetype i = 0; i < _state.timers.size() && i < _tileWidgets.size(); ++i) {
            _tileWidgets[i]->setTimer(_state.timers[i], _state.now, _state.busy);
        }
    }
    CardFrame::changeEvent(event);
}

// A tile belongs to one id for its whole life, and its object names are built from it. Its texts
// are empty until setTimer runs.
TimerTile::TimerTile(const QString &timerId, QWidget *parent)
    : TintedPanel(CookTone::Primary, 0, 0, parent)
    , _timerId(timerId)
{
    setObjectName(QStringLiteral("cook-timer-") + timerId);
    const ThemeMetrics &m = appTheme().metrics;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m.spaceL, m.spaceM, m.spaceM, m.spaceM);
    row->setSpacing(m.spaceM);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _label = cookText(TextStyle::TitleMedium, this);
    texts->addWidget(_label);
    _step = cookText(TextStyle::BodyMedium, this);
    setTextTone(_step, TextTone::Variant);
    texts->addWidget(_step);
    row->addLayout(texts, 1);
    _value = new TabularLabel(TextStyle::HeadlineMedium, this);
    _value->setObjectName(QStringLiteral("cook-timer-value-") + timerId);
    _value->setBold(true);
    _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(_value, 0, Qt::AlignVCenter);
    _remove = cookButton(QStringLiteral("cook-remove-timer-") + timerId, QStringLiteral("text"), this);
    connect(_remove, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(_timerId); });
    row->addWidget(_remove, 0, Qt::AlignVCenter);
}

void TimerTile::holdPresses()
{
    press_guard::hold(_remove);
}

// Expiry and remaining time are both worked out from the same instant, so they cannot disagree
// within one update.
void TimerTile::setTimer(const CookTimer &timer, const QDateTime &now, bool busy)
{
    const bool expired = timer.isExpiredAt(now);
    const QString remaining = formatCookDuration(timer.remainingAt(now));
    setSolid(expired);
    _label->setText(timer.label());
    // The index counts from zero: index 0 is shown as step 1.
    _step->setText(localized(t::tileStep).arg(timer.stepIndex() + 1));
    _value->setText(expired ? localized(t::tileExpired) : remaining);
    _value->setTone(expired ? CookTone::Error : CookTone::Primary);
    _remove->setText(localized(t::tileRemove));
    _remove->setEnabled(!busy);
    setAccessibleName(expired ? localized(t::tileExpiredLabel).arg(timer.label())
                              : localized(t::tileRunningLabel).arg(timer.label(), remaining));
    // A new tile has no earlier value, and an empty optional is not equal to false. A timer that
    // has already expired when its tile first gets its data is thus not announced; the change from
    // running to expired on a kept tile is.
    if (expired && _shownExpired == false) {
        announce(this);
    }
    _shownExpired = expired;
}
