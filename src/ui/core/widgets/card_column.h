#pragma once

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QList>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

// A long column of cards, one under the other, `spacing` apart. Unlike a box
// layout it keeps each card's height for each width asked and measures a card
// again only when that card's own layout changed: a change to one card, or a
// card that moves, costs that card's measuring, never laying out every card's
// text again.
//
// The cards stand in chunks of about `cardsPerChunk`: plain widgets that
// paint nothing, one under the other. A card that moves (a checked line sent
// to the end) moves into another chunk, and the chunks between only shift as
// wholes, so a change moves, paints and checks for overlap a chunk's cards and
// the chunks rather than every card. Every card stays a widget of its own, so
// the keyboard's order and what each card says are the same as in one long
// column. (Defined here in full: the pages that show one include it.)
class CardColumn : public QWidget
{
public:
    explicit CardColumn(int spacing, QWidget *parent = nullptr, int cardsPerChunk = 32);
    ~CardColumn() override;

    // The cards in their order, each placed in this column; a card left out
    // is no longer placed (delete it or hand it back).
    void setCards(const QList<QWidget *> &cards);
    const QList<QWidget *> &cards() const { return _cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Chunk
    {
        QWidget *widget = nullptr;
        QList<QWidget *> cards;
        // Its cards need placing again (one changed, came, went or showed).
        bool dirty = true;
        int height = 0; // of its shown cards, as last placed
        int shown = 0;
    };
    // A stretch of the new order that one chunk will hold.
    struct Stretch
    {
        QWidget *chunk = nullptr;
        qsizetype first = 0;
        qsizetype count = 0;
    };

    int heightOf(QWidget *card, int width) const;
    void forget(QWidget *card);
    void changed() const;
    void remeasure(QWidget *card);
    void markDirty(QWidget *card);
    void cardGone(const QObject *card);
    void regroup();
    void showChunks();
    QList<Stretch> chunkStretches() const;
    void moveInto(QWidget *card, QWidget *chunk, bool arriving);
    QWidget *takeSpareChunk();
    void layOut();
    void place();

    int _spacing;
    int _perChunk;
    QList<QWidget *> _cards;
    std::vector<Chunk> _chunks; // top to bottom
    QList<QWidget *> _spare;    // emptied chunks, hidden until used again
    QHash<QWidget *, QWidget *> _chunkOf;
    QSet<QWidget *> _arriving;
    // While a card changes chunk its hiding, showing and leaving are no news.
    bool _moving = false;
    int _placedWidth = -1;
    // Per card: its height at each width asked.
    mutable QHash<QWidget *, QHash<int, int>> _measures;
    // The widest of the cards' narrowest widths, until a card changes.
    mutable std::optional<int> _minimumWidth;
    // The column's height at each width asked: the page asks several times a
    // frame, and a sum over every card each time costs more than the one card
    // that changed. A changed card's old height is taken out of each sum and
    // its new one added when that width is asked again; cards that come,
    // go or show or hide start the sums over.
    struct Total
    {
        int sum = 0;
        QList<QWidget *> unmeasured;
    };
    mutable QHash<int, Total> _totals;
};

inline CardColumn::CardColumn(int spacing, QWidget *parent, int cardsPerChunk)
    : QWidget(parent)
    , _spacing(spacing)
    , _perChunk(std::max(1, cardsPerChunk))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

inline CardColumn::~CardColumn()
{
    // The chunks and their cards go with the column: nothing is news then.
    _moving = true;
    for (const Chunk &chunk : _chunks) {
        chunk.widget->removeEventFilter(this);
    }
    for (QWidget *chunk : std::as_const(_spare)) {
        chunk->removeEventFilter(this);
    }
}

inline void CardColumn::setCards(const QList<QWidget *> &cards)
{
    if (cards == _cards) {
        return;
    }
    QList<QWidget *> arrivals;
    for (QWidget *card : cards) {
        if (!_measures.contains(card)) {
            arrivals.append(card);
            _arriving.insert(card);
        }
    }
    const qsizetype arrived = arrivals.size();
    // The cards are distinct: when as many stay as there were, none left.
    const bool sameSet = arrived == 0 && cards.size() == _cards.size();
    if (cards.size() - arrived != _cards.size()) {
        const QSet<QWidget *> staying(cards.cbegin(), cards.cend());
        for (QWidget *old : std::as_const(_cards)) {
            if (!staying.contains(old)) {
                forget(old);
            }
        }
    }
    for (QWidget *card : std::as_const(_arriving)) {
        _measures.insert(card, {});
        card->installEventFilter(this);
    }
    _cards = cards;
    regroup();
    if (arrived > 0) {
        // New cards settle before they are measured: each control asks once
        // for its polish and then for its card's layout again, which would
        // throw away every new card's height a turn after it was taken.
        // A few cards settle their own layouts; many settle every pending
        // layout at once, as the queue is walked per call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        // Shown before it is polished, a card would lay itself out, and a
        // control's polish would then ask for that layout again.
        _moving = true;
        for (QWidget *card : std::as_const(arrivals)) {
            card->show();
        }
        _moving = false;
        if (arrived <= _perChunk) {
            for (QWidget *card : std::as_const(arrivals)) {
                QCoreApplication::sendPostedEvents(card, QEvent::LayoutRequest);
            }
        } else {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        // New cards lay themselves out while new chunks are still hidden.
        // Laid out as their chunk shows, each would post its chunk a layout
        // request, and Qt checks each such request against every event
        // waiting in the queue, which holds a polish request per new
        // control: opening many cards would cost the square of their number.
        for (QWidget *card : std::as_const(arrivals)) {
            if (QLayout *layout = card->layout()) {
                layout->activate();
            }
        }
    }
    showChunks();
    if (!sameSet) {
        changed();
        updateGeometry();
    }
    // A new order alone needs no measuring: the cards only move.
    place();
}

inline void CardColumn::forget(QWidget *card)
{
    card->removeEventFilter(this);
    _measures.remove(card);
    _chunkOf.remove(card);
    _arriving.remove(card);
}

inline QList<CardColumn::Stretch> CardColumn::chunkStretches() const
{
    // A long column takes longer chunks, so that chunks and cards per chunk
    // grow alike (each about the root of the number of cards).
    int perChunk = _perChunk;
    while (qsizetype(perChunk) * perChunk < _cards.size()) {
        ++perChunk;
    }
    // Runs of cards that stand together in one chunk already; new cards
    // form runs of no chunk.
    QList<Stretch> runs;
    for (qsizetype i = 0; i < _cards.size(); ++i) {
        QWidget *chunk = _chunkOf.value(_cards[i]);
        if (!runs.isEmpty() && runs.back().chunk == chunk) {
            ++runs.back().count;
        } else {
            runs.append({chunk, i, 1});
        }
    }
    // A chunk keeps the longest of its runs; its other cards, and new ones,
    // join the stretch above them, so only they change chunk.
    QHash<QWidget *, qsizetype> home;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        if (QWidget *chunk = runs[r].chunk) {
            const auto found = home.constFind(chunk);
            if (found == home.cend() || runs[*found].count < runs[r].count) {
                home.insert(chunk, r);
            }
        }
    }
    // A run of a chunk whose own run follows with no other chunk's run
    // between goes down into it instead.
    QList<qsizetype> nextOwn(runs.size() + 1, runs.size());
    for (qsizetype r = runs.size() - 1; r >= 0; --r) {
        const bool own = runs[r].chunk && home.value(runs[r].chunk) == r;
        nextOwn[r] = own ? r : nextOwn[r + 1];
    }
    QList<Stretch> stretches;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const Stretch &run = runs[r];
        const bool own = run.chunk && home.value(run.chunk) == r;
        const bool early = !own && run.chunk && nextOwn[r] == home.value(run.chunk);
        const bool joins = !stretches.isEmpty() && stretches.back().chunk == run.chunk && (own || early);
        if (stretches.isEmpty() || ((own || early) && !joins)) {
            stretches.append({own || early ? run.chunk : nullptr, run.first, run.count});
        } else {
            stretches.back().count += run.count;
        }
    }
    // A few new cards above the first chunk go into it.
    if (stretches.size() > 1 && !stretches.front().chunk && stretches.front().count < perChunk) {
        stretches[1].first = 0;
        stretches[1].count += stretches.front().count;
        stretches.removeFirst();
    }
    // A chunk left with few cards joins the one above when both fit in one.
    QList<Stretch> joined;
    for (const Stretch &stretch : std::as_const(stretches)) {
        if (!joined.isEmpty() && stretch.count < perChunk / 4 && joined.back().count + stretch.count <= perChunk) {
            joined.back().count += stretch.count;
        } else {
            joined.append(stretch);
        }
    }
    // A stretch of more than two chunks' worth is cut into even pieces; the
    // piece that holds most of its chunk's cards keeps the chunk.
    QList<Stretch> pieces;
    for (const Stretch &stretch : std::as_const(joined)) {
        if (stretch.count <= 2 * perChunk) {
            pieces.append(stretch);
            continue;
        }
        const qsizetype parts = (stretch.count + perChunk - 1) / perChunk;
        const qsizetype firstPiece = pieces.size();
        qsizetype best = -1;
        qsizetype bestCount = 0;
        for (qsizetype p = 0; p < parts; ++p) {
            const qsizetype from = stretch.first + stretch.count * p / parts;
            const qsizetype to = stretch.first + stretch.count * (p + 1) / parts;
            qsizetype own = 0;
            for (qsizetype i = from; stretch.chunk && i < to; ++i) {
                own += _chunkOf.value(_cards[i]) == stretch.chunk ? 1 : 0;
            }
            if (own > bestCount) {
                best = p;
                bestCount = own;
            }
            pieces.append({nullptr, from, to - from});
        }
        if (best >= 0) {
            pieces[firstPiece + best].chunk = stretch.chunk;
        }
    }
    return pieces;
}

inline QWidget *CardColumn::takeSpareChunk()
{
    if (!_spare.isEmpty()) {
        return _spare.takeLast();
    }
    auto *chunk = new QWidget(this);
    chunk->installEventFilter(this);
    return chunk;
}

inline void CardColumn::regroup()
{
    const QList<Stretch> stretches = chunkStretches();
    QHash<QWidget *, Chunk> before;
    for (Chunk &chunk : _chunks) {
        before.insert(chunk.widget, std::move(chunk));
    }
    // The chunks no stretch keeps wait, hidden, to be used again.
    QSet<QWidget *> kept;
    for (const Stretch &stretch : stretches) {
        kept.insert(stretch.chunk);
    }
    for (auto chunk = before.cbegin(); chunk != before.cend(); ++chunk) {
        if (!kept.contains(chunk.key())) {
            chunk.key()->hide();
            _spare.append(chunk.key());
        }
    }
    std::vector<Chunk> chunks;
    chunks.reserve(std::size_t(stretches.size()));
    for (const Stretch &stretch : stretches) {
        Chunk chunk;
        chunk.widget = stretch.chunk ? stretch.chunk : takeSpareChunk();
        chunk.cards = _cards.mid(stretch.first, stretch.count);
        for (QWidget *card : std::as_const(chunk.cards)) {
            const bool arriving = _arriving.remove(card);
            if (arriving || _chunkOf.value(card) != chunk.widget) {
                moveInto(card, chunk.widget, arriving);
                _chunkOf.insert(card, chunk.widget);
            }
        }
        // A chunk that holds the same cards keeps its height until one of
        // them changes.
        const auto old = before.constFind(chunk.widget);
        if (old != before.cend() && old->cards == chunk.cards) {
            chunk.dirty = old->dirty;
            chunk.height = old->height;
            chunk.shown = old->shown;
        }
        chunks.push_back(std::move(chunk));
    }
    _chunks = std::move(chunks);
}

// New chunks show once their cards have settled (see setCards()).
inline void CardColumn::showChunks()
{
    for (const Chunk &chunk : _chunks) {
        if (chunk.widget->isHidden()) {
            chunk.widget->show();
        }
    }
}

inline void CardColumn::moveInto(QWidget *card, QWidget *chunk, bool arriving)
{
    // A card that holds the keyboard keeps it: Qt would hand it on to the
    // next control when the card leaves its chunk.
    QWidget *focus = card->window()->focusWidget();
    if (focus && focus != card && !card->isAncestorOf(focus)) {
        focus = nullptr;
    }
    // A new card shows once it is polished (see setCards()).
    const bool shown = !arriving && !card->isHidden();
    _moving = true;
    if (focus) {
        focus->clearFocus();
    }
    if (card->parentWidget() != chunk) {
        card->setParent(chunk);
    }
    if (shown) {
        card->show();
    }
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    _moving = false;
}

inline void CardColumn::changed() const
{
    _minimumWidth.reset();
    _totals.clear();
}

inline int CardColumn::heightOf(QWidget *card, int width) const
{
    // The page asks at more than one width (its own and its minimum), so a
    // card keeps its height for each width asked until it changes.
    QHash<int, int> &heights = _measures[card];
    auto found = heights.constFind(width);
    if (found == heights.cend()) {
        found = heights.insert(width, card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height());
    }
    return *found;
}

inline int CardColumn::heightForWidth(int width) const
{
    auto total = _totals.find(width);
    if (total == _totals.end()) {
        int height = 0;
        for (QWidget *card : _cards) {
            if (!card->isHidden()) {
                height += heightOf(card, width) + _spacing;
            }
        }
        total = _totals.insert(width, {height, {}});
    }
    for (QWidget *card : std::as_const(total->unmeasured)) {
        total->sum += heightOf(card, width) + _spacing;
    }
    total->unmeasured.clear();
    return std::max(0, total->sum - _spacing);
}

inline void CardColumn::markDirty(QWidget *card)
{
    QWidget *chunk = _chunkOf.value(card);
    for (Chunk &placed : _chunks) {
        if (placed.widget == chunk) {
            placed.dirty = true;
            return;
        }
    }
}

inline void CardColumn::remeasure(QWidget *card)
{
    const auto found = _measures.find(card);
    if (found == _measures.end()) {
        return;
    }
    if (!card->isHidden()) {
        // A hidden card is in no sum; showing it starts them over.
        for (auto total = _totals.begin(); total != _totals.end();) {
            const auto height = found->constFind(total.key());
            if (height != found->cend()) {
                total->sum -= *height + _spacing;
                total->unmeasured.append(card);
            } else if (!total->unmeasured.contains(card)) {
                total = _totals.erase(total);
                continue;
            }
            ++total;
        }
    }
    found->clear();
    _minimumWidth.reset();
    markDirty(card);
}

inline void CardColumn::cardGone(const QObject *child)
{
    // A card deleted or taken away while still placed leaves the column.
    // Only the address is compared: the card may be half destroyed, so it
    // is never cast to what it was (QObject is QWidget's first base).
    const auto card = std::find_if(_cards.begin(), _cards.end(), [child](QWidget *placed) {
        return static_cast<const void *>(placed) == static_cast<const void *>(child);
    });
    if (card == _cards.end()) {
        return;
    }
    QWidget *gone = *card;
    _cards.erase(card);
    QWidget *chunk = _chunkOf.take(gone);
    for (Chunk &placed : _chunks) {
        if (placed.widget == chunk) {
            placed.cards.removeOne(gone);
            placed.dirty = true;
        }
    }
    _measures.remove(gone);
    _arriving.remove(gone);
    changed();
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

inline QSize CardColumn::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

inline QSize CardColumn::minimumSizeHint() const
{
    // The narrowest a card can go; the height follows the width given.
    if (!_minimumWidth) {
        int width = 0;
        for (QWidget *card : _cards) {
            width = std::max(width, card->minimumSizeHint().width());
        }
        _minimumWidth = width;
    }
    return {*_minimumWidth, 0};
}

inline bool CardColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (_moving) {
        return QWidget::eventFilter(watched, event);
    }
    if (static_cast<QWidget *>(watched)->parentWidget() == this && !_measures.contains(static_cast<QWidget *>(watched))) {
        // A chunk: a card of it deleted or taken away, or one that asks for
        // another size.
        if (event->type() == QEvent::ChildRemoved) {
            cardGone(static_cast<QChildEvent *>(event)->child());
        } else if (event->type() == QEvent::LayoutRequest) {
            layOut();
        }
        return QWidget::eventFilter(watched, event);
    }
    // A card whose own layout is redone (new text, shown or hidden parts, a
    // new font) is measured again; the others keep their heights. A card
    // shown or hidden changes only the column's height.
    auto *card = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        remeasure(card);
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        changed();
        markDirty(card);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

inline bool CardColumn::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        layOut();
        return true;
    }
    return QWidget::event(event);
}

inline void CardColumn::layOut()
{
    // A card asked for another size: tell the page when the column's own
    // height changes, and put the cards where they now belong.
    const int before = height();
    if (heightForWidth(width()) != before) {
        updateGeometry();
    }
    place();
}

inline void CardColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

inline void CardColumn::place()
{
    const int width = this->width();
    if (width <= 0) {
        return;
    }
    const bool newWidth = width != _placedWidth;
    _placedWidth = width;
    int y = 0;
    bool above = false;
    for (Chunk &chunk : _chunks) {
        if (chunk.dirty || newWidth) {
            int inner = 0;
            int shown = 0;
            for (QWidget *card : std::as_const(chunk.cards)) {
                if (card->isHidden()) {
                    continue;
                }
                if (shown++ > 0) {
                    inner += _spacing;
                }
                const QRect geometry(0, inner, width, heightOf(card, width));
                if (card->geometry() != geometry) {
                    card->setGeometry(geometry);
                }
                inner += geometry.height();
            }
            chunk.height = inner;
            chunk.shown = shown;
            chunk.dirty = false;
        }
        if (chunk.shown > 0 && above) {
            y += _spacing;
        }
        const QRect geometry(0, y, width, chunk.height);
        if (chunk.widget->geometry() != geometry) {
            chunk.widget->setGeometry(geometry);
        }
        y += chunk.height;
        above = above || chunk.shown > 0;
    }
}
