/*
 * Shows the shopping list as one of four stacked pages (spinner, read error, empty list or the
 * lines themselves), with an add button floating above them. Data comes in one way: the view model
 * emits changed, render() picks the page and sets the buttons, and renderEntries() matches the
 * cards to the entries by key. Clicks go the other way, through detached coroutines that ask a
 * dialog or call the view model and then show a message. Each coroutine awaits through settle()
 * and tests gone() before it uses the screen again. Wording is set apart from state, in
 * retranslate(), so that a language change can repeat it.
 */
#include "ui/shopping/shopping_list_screen.h"

#include "core/async.h"
#include "core/settle.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/card_column.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/focus_landing.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/local_data_notice.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/parchment_background.h"
#include "ui/core/widgets/screen_app_bar.h"
#include "ui/core/widgets/shopping_item_marks.h"
#include "ui/core/widgets/shopping_list_mark.h"
#include "ui/shopping/texts/shopping_texts.h"
#include "ui/shopping/view_models/shopping_list_view_model.h"
#include "ui/shopping/widgets/manual_shopping_item_dialog.h"
#include "ui/shopping/widgets/shopping_entry_card.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace t = texts::shopping;

namespace {

constexpr int listMaxWidth = 820;
constexpr int messageMaxWidth = 520;
// Also enters the header spacing in createListPage(), where a wider mark gives a narrower gap and
// so leaves the title's start where it was.
constexpr int headerMarkSize = 58;
// Both the button's icon size and the side the mark is painted at in retranslate(); the two have
// to agree for the icon to be drawn unscaled.
constexpr int addMarkSize = 30;
constexpr int confirmDialogWidth = 460;

// Logs nothing: a failed dialog or write has already been turned into a message.
void ignoreFailure(std::exception_ptr) {}

} // namespace

ShoppingListScreen::ShoppingListScreen(std::shared_ptr<ShoppingListRepository> store, QWidget *parent)
    : ShoppingListScreen(std::move(store), nullptr, parent)
{
}

// The view model is a child of the screen and is created before any widget, because the retry
// button is connected to it during the build.
ShoppingListScreen::ShoppingListScreen(std::shared_ptr<ShoppingListRepository> store,
                                       std::shared_ptr<LocalDataStatus> localData, QWidget *parent)
    : QWidget(parent)
    , _viewModel(new ShoppingListViewModel(std::move(store), this))
{
    setObjectName(QStringLiteral("shopping-list-screen"));
    ParchmentBackground::install(this, ParchmentBackground::planner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _appBar = new ScreenAppBar(QStringLiteral("shopping"), routes::planner, this);
    layout->addWidget(_appBar);

    _body = new QStackedWidget(this);
    _loading = new QWidget(_body);
    auto *loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(new CircularProgress(48, _loading), 0, Qt::AlignCenter);
    _body->addWidget(_loading);
    // Fills _errorTitle, _errorText and _retry through its reference parameters, so the connect
    // below must come after it.
    _error = createMessageBlock(QStringLiteral("shopping-error"), 64, _errorTitle, _errorText, _retry);
    connect(_retry, &QPushButton::clicked, _viewModel, &ShoppingListViewModel::load);
    _body->addWidget(_error);
    _empty = createMessageBlock(QStringLiteral("shopping-empty"), 72, _emptyTitle, _emptyText, _browse);
    connect(_browse, &QPushButton::clicked, this, [this] {
        if (Router *router = Router::of(this)) {
            router->go(routes::discover);
        }
    });
    _body->addWidget(_empty);
    _body->addWidget(createListPage());
    layout->addWidget(_body, 1);
    // Saved data that cannot be used: its cause, in the place of the list.
    _localData = new LocalDataNotice(std::move(localData), this);
    layout->addWidget(_localData, 1);
    _localData->standInFor({_body});
    // Whether the add button shows depends on showsCause(), which the view model knows nothing of,
    // so its changed signal alone would not keep the button up to date.
    connect(_localData, &LocalDataNotice::causeShown, this, &ShoppingListScreen::render);

    // Belongs to no layout: it is a direct child of the screen that placeAddButton() positions by
    // hand over the body.
    _add = new QPushButton(this);
    _add->setObjectName(QStringLiteral("shopping-add-manual"));
    _add->setProperty("buttonStyle", QStringLiteral("tonal"));
    _add->setIconSize(QSize(addMarkSize, addMarkSize));
    _add->setMinimumHeight(56);
    _add->setProperty(standsAtBottomProperty, true);
    connect(_add, &QPushButton::clicked, this, [this] { detach(editItem(std::nullopt), ignoreFailure); });

    connect(_viewModel, &ShoppingListViewModel::changed, this, &ShoppingListScreen::render);
    // Once the keyboard's rule has brought the control into view; one pressed
    // with the mouse stays under the pointer.
    _focusFollower = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            return;
        }
        // The queued call runs in a later turn of the event loop, when the control may have been
        // deleted; the QPointer is then null, which keepClearOfAddButton() accepts.
        QPointer<QWidget> focused(now);
        QMetaObject::invokeMethod(this, [this, focused] { keepClearOfAddButton(focused); }, Qt::QueuedConnection);
    });
    // The order matters: the labels give the add button its size, and load() emits changed at
    // once, so render() runs inside it and needs all widgets and connections in place.
    retranslate();
    _viewModel->load();
    render();
}

ShoppingListScreen::~ShoppingListScreen()
{
    // Qt would drop this connection only in the QObject destructor. Deleting the child widgets can
    // move the focus before that, and the lambda would then run on a screen whose own members are
    // already gone.
    disconnect(_focusFollower);
    // As a child, the view model is deleted only by the base class, after this class's members;
    // cancelling its watch here stops deliveries to a half-destroyed screen.
    _viewModel->dispose();
}

// Needs _body to exist, since the panel is parented to it. The labels and the button are handed
// back without text, which retranslate() supplies.
QWidget *ShoppingListScreen::createMessageBlock(const QString &name, int markSize, QLabel *&title, QLabel *&text,
                                               QPushButton *&button)
{
    auto *panel = new MessagePanel(name, new ShoppingListMark(markSize, true), TextStyle::TitleLarge,
                                   messageMaxWidth, _body);
    title = panel->title();
    text = panel->text();
    button = panel->action();
    return panel;
}

// Builds the page once, with no cards in it; renderEntries() fills _cards later. render() finds
// this page again as _list->parentWidget(), so the scroll area has to stay a direct child of the
// returned holder.
QWidget *ShoppingListScreen::createListPage()
{
    const ThemeMetrics &m = appTheme().metrics;
    auto *holder = new QWidget(_body);
    const PageScaffold page = makeFramedPageScaffold(holder, QStringLiteral("shopping-list-scroll"), listMaxWidth, 8,
                                                     96, ColumnPlace::Centred);
    _list = page.scroll;
    QVBoxLayout *layout = page.layout;

    auto *header = new QHBoxLayout;
    // The title starts where the other pages' titles beside a mark do.
    header->setSpacing(pageHeaderGap + pageHeaderMarkWidth - headerMarkSize);
    header->addWidget(new ShoppingListMark(headerMarkSize, false, page.column));
    auto *headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    _listTitle = new QLabel(page.column);
    _listTitle->setObjectName(QStringLiteral("shopping-list-title"));
    _listTitle->setTextFormat(Qt::PlainText);
    setTextStyle(_listTitle, TextStyle::HeadlineSmall);
    headerTexts->addWidget(_listTitle);
    _progress = new QLabel(page.column);
    _progress->setObjectName(QStringLiteral("shopping-progress"));
    _progress->setTextFormat(Qt::PlainText);
    setTextStyle(_progress, TextStyle::BodyMedium);
    setTextTone(_progress, TextTone::Variant);
    headerTexts->addWidget(_progress);
    header->addLayout(headerTexts, 1);
    layout->addLayout(header);
    layout->addSpacing(m.spaceL);

    auto *noteCard = new CardFrame(CardFrame::Variant::Outlined, page.column);
    auto *noteLayout = new QVBoxLayout(noteCard);
    noteLayout->setContentsMargins(16, 12, 16, 12);
    _note = new QLabel(noteCard);
    _note->setObjectName(QStringLiteral("shopping-grouping-note"));
    _note->setTextFormat(Qt::PlainText);
    _note->setWordWrap(true);
    setTextStyle(_note, TextStyle::BodyMedium);
    setTextTone(_note, TextTone::Variant);
    noteLayout->addWidget(_note);
    layout->addWidget(noteCard);
    layout->addSpacing(m.spaceL);

    _cards = new CardColumn(m.spaceS, page.column);
    _cards->setObjectName(QStringLiteral("shopping-entries"));
    layout->addWidget(_cards);
    layout->addSpacing(m.spaceL);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(m.spaceS);
    _clearChecked = new QPushButton(page.column);
    _clearChecked->setObjectName(QStringLiteral("shopping-clear-checked"));
    _clearChecked->setProperty("buttonStyle", QStringLiteral("outlined"));
    // Starts at once, without the question that clearing the whole list asks first.
    connect(_clearChecked, &QPushButton::clicked, this,
            [this] { detach(runOperation(_viewModel->clearChecked()), ignoreFailure); });
    actions->addWidget(_clearChecked);
    _clearAll = new QPushButton(page.column);
    _clearAll->setObjectName(QStringLiteral("shopping-clear-all"));
    _clearAll->setProperty("buttonStyle", QStringLiteral("text"));
    connect(_clearAll, &QPushButton::clicked, this, [this] { detach(confirmClearAll(), ignoreFailure); });
    actions->addWidget(_clearAll);
    actions->addStretch(1);
    layout->addLayout(actions);
    // Takes up the spare height, so that a short list stays at the top of the page instead of
    // spreading out.
    layout->addStretch(1);
    return holder;
}

// Derives everything from the view model's current state and keeps no history, so it may be called
// at any time and any number of times once the widgets exist.
void ShoppingListScreen::render()
{
    switch (_viewModel->loadState()) {
    case LoadState::Loading:
    // Shares the spinner, although load() itself sets only Loading, Ready and Failed.
    case LoadState::NotFound:
        _body->setCurrentWidget(_loading);
        break;
    case LoadState::Failed:
        _body->setCurrentWidget(_error);
        break;
    case LoadState::Ready:
        focus_landing::showPage(_body, _viewModel->entries().isEmpty() ? _empty : _list->parentWidget());
        break;
    }
    // Runs in each state, not just Ready: a failed load has emptied the entries, so their cards go
    // as well, while a reload keeps the earlier entries and cards until the store delivers again.
    renderEntries();
    const bool ready = _viewModel->loadState() == LoadState::Ready;
    _add->setVisible(ready && !_localData->showsCause());
    _add->setEnabled(!_viewModel->isAdding());
    _clearChecked->setEnabled(!_viewModel->isClearing() && _viewModel->checkedCount() > 0);
    _clearAll->setEnabled(!_viewModel->isClearing());
    // Each arg() fills the lowest placeholder left, so the checked count must come first: 2
    // checked of 5 entries reads "2 of 5 done".
    _progress->setText(localized(t::progressPattern)
                           .arg(_viewModel->checkedCount())
                           .arg(_viewModel->entries().size()));
    placeAddButton();
}

// Brings the cards in line with the entries while reusing the widgets that already stand for a
// key. It relies on normalizedKey being unique within the list; two entries with one key would put
// the same card into the order twice. Changes of the busy or adding flags alone skip the whole
// first block, because the entries still equal _shown.
void ShoppingListScreen::renderEntries()
{
    const ShoppingListEntries &entries = _viewModel->entries();
    if (entries != _shown) {
        // Cards are kept per key and only put in the new order; a line that
        // is gone loses its card.
        QList<QWidget *> order;
        order.reserve(entries.size());
        for (const ShoppingListEntry &entry : entries) {
            // A new key inserts a null pointer here, which the branch below replaces. The
            // reference is good only until the next insertion into the hash; the lambdas capture
            // the pointer by value and so do not depend on it.
            ShoppingEntryCard *&card = _cardOfKey[entry.normalizedKey];
            if (!card) {
                card = new ShoppingEntryCard(entry, _cards);
                connect(card, &ShoppingEntryCard::toggleRequested, this, [this, card] {
                    // Reads the entry at the moment of the click, so a card refreshed by
                    // setEntry() acts on its current line and not on the one it was made with.
                    detach(runOperation(_viewModel->toggle(card->entry())), ignoreFailure);
                });
                connect(card, &ShoppingEntryCard::deleteRequested, this, [this, card] {
                    detach(runOperation(_viewModel->remove(card->entry())), ignoreFailure);
                });
                connect(card, &ShoppingEntryCard::editRequested, this,
                        [this, card] { detach(editItem(card->entry()), ignoreFailure); });
            } else {
                card->setEntry(entry);
            }
            order.append(card);
        }
        QList<ShoppingEntryCard *> gone;
        // Every card in the order is also in the hash, so the hash is larger only when a key has
        // vanished. Going from A, B, C to A, C, D leaves four cards in the hash against three in
        // the order, and B is collected.
        if (_cardOfKey.size() > order.size()) {
            const QSet<QWidget *> kept(order.cbegin(), order.cend());
            for (auto it = _cardOfKey.begin(); it != _cardOfKey.end();) {
                if (kept.contains(it.value())) {
                    ++it;
                } else {
                    gone.append(it.value());
                    it = _cardOfKey.erase(it);
                }
            }
        }
        // A line that comes to stand where another stood (the next one after
        // a removal, one moved up past a line checked to the end) takes no
        // press aimed at the one before.
        const QList<QWidget *> &before = _cards->cards();
        // Has to run before setCards(), while the column still holds the old order. After A is
        // removed from A, B, C, the new order B, C differs at both places, so both cards hold
        // presses. While the screen is hidden the loop ends at once.
        for (qsizetype i = 0; isVisible() && i < std::min(order.size(), before.size()); ++i) {
            if (order.at(i) != before.at(i)) {
                static_cast<ShoppingEntryCard *>(order.at(i))->holdPresses();
            }
        }
        // A moved line (a check sends it to the end) only moves the cards;
        // just the cards whose line changed are measured again.
        _cards->setCards(order);
        // Deleted only after the column has been given an order without them.
        qDeleteAll(gone);
        _shown = entries;
    }
    // Only the line whose operation starts or ends changes.
    const QString busy = _viewModel->busyKey().value_or(QString());
    // The card that was busy may have been removed in the block above, for instance by its own
    // delete; the lookup then gives null and there is nothing to reset.
    if (busy != _busyShown) {
        if (ShoppingEntryCard *card = _cardOfKey.value(_busyShown)) {
            card->setBusy(false);
        }
        _busyShown = busy;
    }
    // Done on each render, not just when the key changes, so that a card created for the busy line
    // in this same pass is marked too.
    if (ShoppingEntryCard *card = _cardOfKey.value(busy)) {
        card->setBusy(true);
    }
}

// Sets all wording that does not belong to the cards. Call it only once the widgets exist, as it
// tests none of them for null.
void ShoppingListScreen::retranslate()
{
    _appBar->setTitle(localized(t::title));
    _errorTitle->setText(localized(t::title));
    _errorText->setText(localized(t::readFailure));
    _retry->setText(localized(t::retry));
    _emptyTitle->setText(localized(t::emptyTitle));
    _emptyText->setText(localized(t::emptyText));
    _browse->setText(localized(t::browseRecipes));
    _listTitle->setText(localized(t::title));
    _note->setText(localized(t::groupingNote));
    _clearChecked->setText(localized(t::deleteCompleted));
    _clearAll->setText(localized(t::clearList));
    _add->setText(localized(t::addItem));
    // The icon is painted with the theme's colours of this moment, which is why a palette change
    // also leads here and not only a language change.
    const ShoppingAddMark::Colors colors = ShoppingAddMark::themeColors();
    _add->setIcon(paintedIcon(addMarkSize, devicePixelRatioF(), [&colors](QPainter &painter, qreal side) {
        ShoppingAddMark::paintMark(painter, side, colors);
    }));
    _progress->setText(localized(t::progressPattern)
                           .arg(_viewModel->checkedCount())
                           .arg(_viewModel->entries().size()));
    // A label in another language changes the button's width, and its right edge has to stay at
    // the margin.
    placeAddButton();
}

void ShoppingListScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void ShoppingListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

bool ShoppingListScreen::focusNextPrevChild(bool next)
{
    // The add button is disabled while the item its dialog returned is
    // written: it keeps the focus meanwhile, so the next Space adds again.
    if (keyboard_focus::isBeingDisabled(QApplication::focusWidget())) {
        // When the focused widget is disabled, Qt asks for the next child, and the request climbs
        // the parents to this screen. True claims it is handled and leaves the focus in place;
        // false would make Qt clear it.
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

// Sizes the button first, as its position is worked out from its own width and height. On an 800
// by 600 screen a button of 160 by 56 goes to (616, 520). Raising it keeps it above the body and
// the notice.
void ShoppingListScreen::placeAddButton()
{
    _add->adjustSize();
    const int margin = 24;
    _add->move(width() - _add->width() - margin, height() - _add->height() - margin);
    _add->raise();
}

void ShoppingListScreen::keepClearOfAddButton(QWidget *focused)
{
    if (!focused || !_list->widget() || !_list->widget()->isAncestorOf(focused) || !_add->isVisible()) {
        return;
    }
    // The whole row of a control in one, so that its other buttons show too.
    QWidget *shown = focused;
    // Does not stop at the first match, so the outermost widget with such a name wins and the row
    // is taken whole. The column's own name, "shopping-entries", does not match the prefix.
    for (QWidget *up = focused; up && up != _list->widget(); up = up->parentWidget()) {
        if (up->objectName().startsWith(QLatin1String("shopping-entry-"))) {
            shown = up;
        }
    }
    const QRect place(shown->mapTo(this, QPoint(0, 0)), shown->size());
    const QRect add = _add->geometry();
    const int margin = appTheme().metrics.spaceM;
    if (place.intersects(add.adjusted(-margin, -margin, margin, margin))) {
        QScrollBar *bar = _list->verticalScrollBar();
        // Scrolls just far enough for the row to end at the margin above the button. With a margin
        // of 16, a button top of 520 and a row from 480 to 560, the bar moves by 560 - 504 = 56.
        // The + 1 is there because QRect::bottom() is the last row of pixels inside; the scroll
        // bar limits the value to its range.
        bar->setValue(bar->value() + place.bottom() + 1 - (add.top() - margin));
    }
}

// Takes the entry by value, because the coroutine outlives the click that started it and the
// card's entry may be replaced or deleted while the dialog is open.
QCoro::Task<> ShoppingListScreen::editItem(std::optional<ShoppingListEntry> entry)
{
    const bool editing = entry.has_value();
    const QString initialText = editing ? entry->rawText : QString();
    // The task in its own statement: g++ 12 mishandles temporaries inside a co_await expression.
    auto ask = ManualShoppingItemDialog::ask(this, initialText, editing);
    auto asked = co_await settle(this, std::move(ask));
    if (asked.gone()) {
        co_return;
    }
    const std::optional<QString> text = asked.take();
    // Without a text there is nothing to write, and no message is shown either.
    if (!text) {
        co_return;
    }
    // Both result enumerations run: done, already there, invalid, failed.
    int result = 0;
    if (editing) {
        auto edit = _viewModel->editManualItem(*entry, *text);
        auto edited = co_await settle(this, std::move(edit));
        if (edited.gone()) {
            co_return;
        }
        result = int(edited.take());
    } else {
        auto add = _viewModel->addManualItem(*text);
        auto added = co_await settle(this, std::move(add));
        if (added.gone()) {
            co_return;
        }
        result = int(added.take());
    }
    // The result is used directly as the index: 1 gives addExists for a new item and editExists
    // for an edit. A value added to either enumeration, or a change in its order, must be matched
    // here, or the wrong message shows or the index runs past the end.
    static constexpr const Tr *addMessages[] = {&t::itemAdded, &t::addExists, &t::invalidItem, &t::changeFailure};
    static constexpr const Tr *editMessages[] = {&t::itemUpdated, &t::editExists, &t::invalidItem, &t::changeFailure};
    showMessage(localized(*(editing ? editMessages : addMessages)[result]));
}

QCoro::Task<> ShoppingListScreen::confirmClearAll()
{
    // A named local: g++ 12 destroys a braced temporary of an awaited call twice.
    const ConfirmationTexts question{
        QStringLiteral("shopping-clear-dialog"),
        localized(t::clearQuestion),
        localized(t::clearText),
        QStringLiteral("shopping-cancel-clear-all"),
        localized(t::cancel),
        QStringLiteral("shopping-confirm-clear-all"),
        localized(t::clearConfirm)
    };
    auto answered = co_await settle(this, confirmInOverlay(this, question, confirmDialogWidth));
    // gone() is tested first, so the answer is taken only while the screen is still there.
    if (answered.gone() || !answered.take()) {
        co_return;
    }
    // Needs no gone() test afterwards: the awaited coroutine makes its own, and nothing here
    // touches the screen once it returns.
    co_await runOperation(_viewModel->clearAll());
}

// QCoro tasks start when they are called, so the write is already under way when it arrives here.
// False stands for a failed write as well as one refused because another was running; success
// shows no message.
QCoro::Task<> ShoppingListScreen::runOperation(QCoro::Task<bool> operation)
{
    auto ran = co_await settle(this, std::move(operation));
    if (ran.gone()) {
        co_return;
    }
    if (!ran.take()) {
        showMessage(localized(t::changeFailure));
    }
}

void ShoppingListScreen::showMessage(const QString &text)
{
    MessageBar::showMessage(window(), text);
}
