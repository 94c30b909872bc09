/*
 * Lists sync conflicts as cards and takes each one from comparing its versions to a stored choice.
 * The view model's `changed` signal runs the section's refresh(), which shows a progress ring, an
 * error line, the cards or nothing, and matches the cards to the conflict list by event id. A
 * card's button starts a coroutine that waits for the comparison dialog, then for the
 * confirmation, and hands the choice to a free coroutine that needs no card to report the outcome.
 * The view model is held through QPointer, and without one the section counts as ready and empty.
 */
#include "ui/planner/widgets/grill_event_conflicts_section.h"

#include "core/async.h"
#include "core/settle.h"
#include "ui/core/themes/app_theme.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/planner_marks.h"
#include "ui/planner/texts/grill_event_conflicts_texts.h"
#include "ui/planner/view_models/grill_event_conflicts_view_model.h"
#include "ui/planner/widgets/grill_event_conflicts_dialogs.h"
#include "ui/planner/widgets/planner_controls.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <set>

namespace t = texts::grill_event_conflicts;

namespace {

constexpr int sideBySideWidth = 560;
constexpr qreal largestSideBySideTextScale = 1.3;
// Opacities of the section's background, picked by theme: 0.62 lets 38% of what lies behind show
// through in a light theme, 0.42 lets 58% through in a dark one.
constexpr qreal lightTint = 0.62;
constexpr qreal darkTint = 0.42;

// Only a synchronized result depends on the choice; the other two have one text whichever version
// was picked. A new enum value needs a case of its own, or it would fall through to the success
// texts.
QString resultMessage(GrillEventConflictResolutionResult result, GrillEventConflictChoice choice)
{
    switch (result) {
    case GrillEventConflictResolutionResult::Failed:
        return localized(t::failed);
    case GrillEventConflictResolutionResult::SavedForRetry:
        return localized(t::savedForRetry);
    case GrillEventConflictResolutionResult::Synchronized:
        break;
    }
    return localized(choice == GrillEventConflictChoice::KeepLocal ? t::keptLocal : t::appliedRemote);
}

// Resolves the conflict and shows how that ended on `page`, whether or not
// the conflict's card is still there.
QCoro::Task<> resolveAndTell(QPointer<GrillEventConflictsViewModel> viewModel, QPointer<QWidget> page,
                             GrillEventConflict conflict, GrillEventConflictChoice choice)
{
    // The view model is used without a check because review() tests it right before the call and a
    // QCoro task runs at once up to its first wait.
    auto resolving = viewModel->resolve(std::move(conflict), choice);
    const GrillEventConflictResolutionResult result = co_await std::move(resolving);
    // The window may have been closed during the wait; the pointer is then null and the result
    // goes untold.
    if (page) {
        MessageBar::showMessage(page, resultMessage(result, choice));
    }
}

} // namespace

GrillEventConflictCard::GrillEventConflictCard(GrillEventConflictsViewModel *viewModel, GrillEventConflict conflict,
                                               QWidget *parent)
    : CardFrame(Variant::Filled, parent)
    , _viewModel(viewModel)
    , _conflict(std::move(conflict))
{
    const ThemeMetrics &m = appTheme().metrics;
    setPadding(m.spaceL);
    _layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    _layout->setSpacing(m.spaceM);
    auto *text = new QVBoxLayout();
    text->setSpacing(m.spaceXs);
    _name = wrappingLabel(this, TextStyle::TitleMedium);
    _sentence = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Variant);
    text->addWidget(_name);
    text->addWidget(_sentence);
    // The stretch of 1 gives the text all the spare room, so the button keeps its own size in
    // either direction.
    _layout->addLayout(text, 1);
    _review = new QPushButton(this);
    _review->setProperty("buttonStyle", QStringLiteral("tonal"));
    _layout->addWidget(_review, 0, Qt::AlignRight | Qt::AlignVCenter);
    connect(_review, &QPushButton::clicked, this, [this] {
        detach(review(), [](std::exception_ptr) {});
    });
    refresh();
}

void GrillEventConflictCard::setConflict(GrillEventConflict conflict)
{
    _conflict = std::move(conflict);
    refresh();
}

void GrillEventConflictCard::refresh()
{
    const QString name = grillEventConflictName(_conflict);
    _name->setText(name);
    _sentence->setText(localized(t::versionsBefore) + name + localized(t::versionsAfter));
    _review->setObjectName(QStringLiteral("grill-event-conflict-review-") + _conflict.eventId);
    // Two questions decide the button: whether this conflict is being resolved sets its text,
    // whether any is sets its state. While A of two cards A and B resolves, A reads as applying, B
    // still offers its review, and both are disabled. Without a view model the button is disabled
    // too.
    const bool resolvingThis = _viewModel && _viewModel->isResolving(_conflict);
    const bool anyResolving = !_viewModel || _viewModel->resolvingEventId().has_value();
    _review->setText(localized(resolvingThis ? t::applyingChoice : t::reviewVersions));
    _review->setEnabled(!anyResolving);
}

void GrillEventConflictCard::setTextScale(qreal scale)
{
    // A new scale brings no resize event by itself, so the card is arranged again here.
    _textScale = scale;
    arrange();
}

void GrillEventConflictCard::resizeEvent(QResizeEvent *event)
{
    CardFrame::resizeEvent(event);
    arrange();
}

void GrillEventConflictCard::arrange()
{
    // Both limits are inclusive: 560 wide at scale 1.3 is side by side, while 559 wide or scale
    // 1.4 stacks.
    const bool wide = width() >= sideBySideWidth && _textScale <= largestSideBySideTextScale;
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // This runs on every resize, so the layout is touched only when the direction really changes.
    // The button's alignment has to change with it: centred in height beside the text, pushed to
    // the right below it.
    if (_layout->direction() != direction) {
        _layout->setDirection(direction);
        _layout->setAlignment(_review, wide ? Qt::AlignVCenter : Qt::AlignRight);
    }
}

void GrillEventConflictCard::changeEvent(QEvent *event)
{
    CardFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        refresh();
    }
}

QCoro::Task<> GrillEventConflictCard::review()
{
    // A copy, because setConflict() can replace `_conflict` while a dialog is open; the choice
    // must apply to the versions the user compared.
    const GrillEventConflict conflict = _conflict;
    auto compared = co_await settle(this, compareGrillEventVersions(this, conflict));
    // The card can be destroyed while the dialog is open. No member may be touched after a wait
    // until gone() has been asked.
    if (compared.gone()) {
        co_return;
    }
    const std::optional<GrillEventConflictChoice> choice = compared.take();
    if (!choice) {
        co_return;
    }
    auto answered = co_await settle(this, confirmGrillEventConflictChoice(this, *choice));
    // The order matters: gone() comes first, and only with the card still alive are the answer
    // taken and `_viewModel` read.
    if (answered.gone() || !answered.take() || !_viewModel) {
        co_return;
    }
    // A stored choice takes this card away before the sync after it ends:
    // the page tells how it went.
    detach(resolveAndTell(_viewModel, window(), conflict, *choice));
}

GrillEventConflictsSection::GrillEventConflictsSection(GrillEventConflictsViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , _viewModel(viewModel)
{
    setObjectName(QStringLiteral("grill-event-conflicts-section"));
    setAttribute(Qt::WA_StyledBackground, false);
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.cardPadding, m.cardPadding, m.cardPadding, m.cardPadding);
    layout->setSpacing(0);

    // The three views for loading, failure and the list are all made here once; refresh() shows at
    // most one of them.
    _progress = new CircularProgress(40, this);
    layout->addWidget(_progress, 0, Qt::AlignHCenter);

    _failure = new QWidget(this);
    auto *failureRow = new QHBoxLayout(_failure);
    failureRow->setContentsMargins(0, 0, 0, 0);
    failureRow->setSpacing(m.spaceL);
    failureRow->addWidget(new GrillEventConflictMark(46, _failure), 0, Qt::AlignVCenter);
    _failureText = wrappingLabel(_failure, TextStyle::BodyLarge);
    failureRow->addWidget(_failureText, 1);
    layout->addWidget(_failure);

    _ready = new QWidget(this);
    auto *ready = new QVBoxLayout(_ready);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(m.spaceL);
    auto *header = new QHBoxLayout();
    header->setSpacing(m.spaceL);
    header->addWidget(new GrillEventConflictMark(52, _ready), 0, Qt::AlignTop);
    auto *headerText = new QVBoxLayout();
    headerText->setSpacing(m.spaceXs);
    _title = wrappingLabel(_ready, TextStyle::TitleLarge);
    _count = wrappingLabel(_ready, TextStyle::BodyMedium);
    headerText->addWidget(_title);
    headerText->addWidget(_count);
    header->addLayout(headerText, 1);
    ready->addLayout(header);
    // The cards have a layout of their own with nothing else in it, so that a card's index there
    // equals its place in the conflict list. reconcileCards() relies on this.
    _cardsLayout = new QVBoxLayout();
    _cardsLayout->setSpacing(m.spaceS);
    ready->addLayout(_cardsLayout);
    layout->addWidget(_ready);

    if (_viewModel) {
        connect(_viewModel, &GrillEventConflictsViewModel::changed, this, &GrillEventConflictsSection::refresh);
    }
    // The signal tells only of later changes, so the present state is taken here.
    refresh();
}

void GrillEventConflictsSection::refresh()
{
    const LoadState state = _viewModel ? _viewModel->state() : LoadState::Ready;
    const bool ready = state == LoadState::Ready;
    const bool empty = !_viewModel || _viewModel->conflicts().empty();
    // Only ready and empty hides the section; an empty list that is still loading or has failed
    // keeps it shown.
    _shown = !(ready && empty);
    // Comes before announce(), which stays silent while the section is not visible.
    applyVisibility();
    _progress->setVisible(state == LoadState::Loading || state == LoadState::NotFound);
    _failure->setVisible(state == LoadState::Failed);
    _ready->setVisible(ready && !empty);
    _failureText->setText(localized(t::loadFailed));
    _title->setText(localized(t::title));
    if (_viewModel) {
        const auto count = _viewModel->conflicts().size();
        _count->setText(localizedCount(t::count, count));
    }
    reconcileCards();
    if (state == LoadState::Failed) {
        announce(_failureText->text());
    } else if (ready && !empty) {
        announce(_title->text() + QStringLiteral(". ") + _count->text());
    }
}

void GrillEventConflictsSection::applyVisibility()
{
    // Without a parent, showing would open a window of its own; the section
    // shows with the page it is placed in.
    if (!_shown) {
        hide();
    } else if (parentWidget()) {
        // After hide() the section stays hidden until show() is called. On a page that is not
        // visible yet, this merely lets it appear together with the page.
        show();
    }
}

// Drops the cards whose event has left the list, then walks the list to create, update and place
// the rest. With cards A, B, C and the list C, A: B goes, C moves from index 1 to 0, and A is then
// already at 1.
void GrillEventConflictsSection::reconcileCards()
{
    // Named, not a temporary, because the reference below may be bound to it for the whole
    // function.
    const std::vector<GrillEventConflict> none;
    const std::vector<GrillEventConflict> &conflicts = _viewModel ? _viewModel->conflicts() : none;
    std::set<QString> listed;
    for (const GrillEventConflict &conflict : conflicts) {
        listed.insert(conflict.eventId);
    }
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (listed.contains(it->first)) {
            ++it;
            continue;
        }
        // Gone from the list: its review (if one runs) sees the card go.
        it->second->deleteLater();
        // deleteLater() waits for the event loop, so the card is hidden and taken out of the
        // layout now.
        it->second->hide();
        _cardsLayout->removeWidget(it->second);
        it = _cards.erase(it);
    }
    int position = 0;
    for (const GrillEventConflict &conflict : conflicts) {
        // A new id gets a null entry, and the reference lets the card made below land straight in
        // the map.
        GrillEventConflictCard *&card = _cards[conflict.eventId];
        if (!card) {
            card = new GrillEventConflictCard(_viewModel, conflict, _ready);
            card->setTextScale(_textScale);
        } else if (card->conflict() == conflict) {
            // An unchanged conflict still needs this, since the button also depends on what the
            // view model is resolving.
            card->refresh();
        } else {
            card->setConflict(conflict);
        }
        // A new card has index -1 and is thus always inserted; one already in its place is left
        // alone.
        if (_cardsLayout->indexOf(card) != position) {
            _cardsLayout->removeWidget(card);
            _cardsLayout->insertWidget(position, card);
        }
        ++position;
    }
}

void GrillEventConflictsSection::setTextScale(qreal scale)
{
    _textScale = scale;
    for (const auto &[eventId, card] : _cards) {
        card->setTextScale(scale);
    }
}

void GrillEventConflictsSection::announce(const QString &text)
{
    setAccessibleName(text);
    // `_announced` changes only when an alert really goes out. The same text is not repeated on
    // later refreshes, but a text that came while the section was hidden is still announced by a
    // refresh after it shows.
    if (text == _announced || !isVisible()) {
        return;
    }
    _announced = text;
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void GrillEventConflictsSection::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    // A theme without a valid container colour falls back to its plain error colour.
    QColor tint = theme.colors.errorContainer.isValid() ? theme.colors.errorContainer : theme.colors.error;
    tint.setAlphaF(theme.isDark() ? darkTint : lightTint);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), theme.metrics.cardRadius, theme.metrics.cardRadius);
    painter.fillPath(path, tint);
}

void GrillEventConflictsSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        refresh();
    } else if (event->type() == QEvent::ParentChange) {
        // A section built without a parent is shown here, once it is placed in a page.
        applyVisibility();
    } else if (event->type() == QEvent::PaletteChange) {
        // The colours are read from the theme while painting, so a repaint is enough.
        update();
    }
}
