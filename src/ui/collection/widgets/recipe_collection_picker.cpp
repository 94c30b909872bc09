/*
 * Shows one recipe's folders as check rows and writes each change through the view models. Row
 * clicks, "New folder" and "Remove from every folder" start a coroutine through run(), which
 * awaits it, keeps its failure from going further, redraws the rows and emits changeFinished. The
 * coroutines write to the models first and touch `_workingSet` only after the write has come back,
 * leaving at once if the sheet closed during an await. rebuild() derives the rows from the model's
 * collections and the working set, and also runs when the model changes or the language does.
 */
#include "ui/collection/widgets/recipe_collection_picker.h"

#include "core/async.h"
#include "core/settle.h"
#include "ui/collection/texts/collection_texts.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/collection/widgets/recipe_collection_dialogs.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/collection_pictogram.h"
#include "ui/core/widgets/kit_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int rowPictogramSize = 46;
constexpr int buttonPictogramSize = 32;
constexpr int checkBoxSize = 18;
constexpr int rowHeight = 64;

// One collection of the picker: check box, name, count and pictogram; the
// whole row is the control.
class PickerRow : public ClickableWidget
{
public:
    PickerRow(const RecipeCollection &collection, bool checked, QWidget *parent)
        : ClickableWidget(parent)
        , _collectionId(collection.id)
    {
        setObjectName(QStringLiteral("collection-picker-row-") + collection.id);
        setCheckable(true);
        setAccessibleRole(QAccessible::CheckBox);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(rowHeight);

        const ThemeMetrics &m = appTheme().metrics;
        auto *row = new QHBoxLayout(this);
        // The check box is painted, not laid out, so the left margin keeps its room: the outer
        // gap, the 18 px box, then the gap before the texts. paintEvent() places the box by the
        // same spaceM, so the two must change together.
        row->setContentsMargins(m.spaceM + checkBoxSize + m.spaceL, m.spaceS, m.spaceM, m.spaceS);
        row->setSpacing(m.spaceM);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        _title = new QLabel(this);
        // Folder names are free text; as plain text, a name with markup in it shows its characters
        // instead of being formatted.
        _title->setTextFormat(Qt::PlainText);
        setTextStyle(_title, TextStyle::BodyLarge);
        // Mouse events pass through the label to the row, so a click on the text counts as a click
        // on the row.
        _title->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(_title);
        _count = new QLabel(this);
        _count->setTextFormat(Qt::PlainText);
        setTextStyle(_count, TextStyle::BodyMedium);
        setTextTone(_count, TextTone::Variant);
        _count->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(_count);
        row->addLayout(texts, 1);
        _pictogram = new CollectionPictogram(collection.icon, rowPictogramSize, checked, this);
        row->addWidget(_pictogram);
        // Texts, mark and accessible name are set in one place for new and for kept rows, so the
        // two cannot drift apart.
        showCollection(collection, checked);
    }

    const QString &collectionId() const { return _collectionId; }

    // Shows the collection as it is now, in the widgets it already has: the
    // row under the pointer or with the focus stays that same row.
    void showCollection(const RecipeCollection &collection, bool checked)
    {
        setChecked(checked);
        _title->setText(texts::collection::folderDisplayName(collection));
        _count->setText(texts::collection::recipeCount(collection.recipeCount));
        _pictogram->setIcon(collection.icon);
        _pictogram->setSelected(checked);
        // Built from the labels just filled, so it has to come after them; the row then reads as
        // its name followed by its count.
        setAccessibleName(_title->text() + QStringLiteral(", ") + _count->text());
    }

protected:
    // The picker decides the mark: it follows the working set.
    void activate() override {}

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        const ThemeMetrics &m = theme.metrics;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 16, 16);
        if (const qreal layer = stateLayerOpacity(); layer > 0) {
            painter.fillPath(shape, withOpacity(theme.colors.onSurface, layer));
        }
        paintFocusRing(painter, shape);

        // The box is inset by 1 px because a 2 px pen reaches 1 px past the outline. In a 64 px
        // row the top is (64 - 18) / 2 + 1 = 24 and the side 16, so the drawn outline covers 23 to
        // 41, the full 18 px.
        const QRectF box(m.spaceM + 1, (height() - checkBoxSize) / 2.0 + 1, checkBoxSize - 2, checkBoxSize - 2);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.colors.primary);
            painter.drawRoundedRect(box, 2, 2);
            QPen tick(theme.colors.onPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(tick);
            painter.setBrush(Qt::NoBrush);
            const QPointF o = box.topLeft();
            const qreal s = box.width();
            // The tick's corners are fractions of the box side, so it scales with checkBoxSize.
            // For a side of 16 they lie near (3.5, 8.3), (6.7, 11.5) and (12.5, 4.8).
            painter.drawPolyline(QPolygonF{o + QPointF(0.22 * s, 0.52 * s), o + QPointF(0.42 * s, 0.72 * s),
                                           o + QPointF(0.78 * s, 0.30 * s)});
        } else {
            painter.setPen(QPen(theme.colors.onSurfaceVariant, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, 2, 2);
        }
    }

private:
    QString _collectionId;
    QLabel *_title = nullptr;
    QLabel *_count = nullptr;
    CollectionPictogram *_pictogram = nullptr;
};

// A drawn pictogram as a button icon.
QIcon pictogramIcon(RecipeCollectionIcon icon, int size, qreal devicePixelRatio)
{
    // A widget made just to be drawn: it is never shown and lives until this call returns, and the
    // painting function holds it by reference, so that function must not be kept for later.
    CollectionPictogram pictogram(icon, size, false);
    return paintedIcon(size, devicePixelRatio, [&pictogram](QPainter &painter, qreal) {
        // With DrawChildren alone, and no DrawWindowBackground, the widget's window background is
        // not forced into the icon.
        pictogram.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    });
}

} // namespace

RecipeCollectionPicker::RecipeCollectionPicker(QWidget *context, RecipeCollectionModels models, QString recipeId,
                                               QSet<QString> workingSet)
    : ModalOverlay(context, Placement::BottomSheet, maxWidth)
    , _favorites(std::move(models.favorites))
    , _collections(std::move(models.collections))
    , _recipeId(std::move(recipeId))
    , _workingSet(std::move(workingSet))
{
    setObjectName(QStringLiteral("recipe-collection-picker"));
    const ThemeMetrics &m = appTheme().metrics;
    QVBoxLayout *layout = bodyLayout();
    layout->setSpacing(m.spaceXs);

    _title = new QLabel(body());
    _title->setTextFormat(Qt::PlainText);
    setTextStyle(_title, TextStyle::TitleLarge);
    layout->addWidget(_title);
    layout->addSpacing(m.spaceS);

    _rows = new QVBoxLayout;
    _rows->setSpacing(2);
    layout->addLayout(_rows);
    layout->addSpacing(m.spaceS);

    _newFolder = new QPushButton(body());
    _newFolder->setObjectName(QStringLiteral("collection-picker-new-folder"));
    _newFolder->setProperty("buttonStyle", QStringLiteral("outlined"));
    _newFolder->setIconSize(QSize(buttonPictogramSize, buttonPictogramSize));
    _newFolder->setIcon(pictogramIcon(RecipeCollectionIcon::Experiments, buttonPictogramSize, devicePixelRatioF()));
    _newFolder->setMinimumHeight(buttonPictogramSize + 16);
    connect(_newFolder, &QPushButton::clicked, this, [this] { run(createFolder()); });
    layout->addWidget(_newFolder);

    _removeAll = new QPushButton(body());
    _removeAll->setObjectName(QStringLiteral("collection-picker-remove-all"));
    _removeAll->setProperty("buttonStyle", QStringLiteral("text"));
    connect(_removeAll, &QPushButton::clicked, this, [this] { run(removeFromEveryFolder()); });
    // The button comes and goes as the recipe becomes a favorite or stops
    // being one; its room stays, so the sheet keeps its height and no control
    // moves under the pointer.
    QSizePolicy keepsRoom = _removeAll->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    _removeAll->setSizePolicy(keepsRoom);
    layout->addWidget(_removeAll);

    _done = new QPushButton(body());
    _done->setObjectName(QStringLiteral("collection-picker-done"));
    connect(_done, &QPushButton::clicked, this, &QDialog::accept);
    // Return closes the sheet as it does every dialog, Space still ticks a row.
    _done->setDefault(true);
    layout->addSpacing(m.spaceS);
    layout->addWidget(_done);

    // Folders created, renamed or removed through the shared view model reach the open sheet this
    // way; the connection ends with the sheet.
    connect(_collections.get(), &RecipeCollectionsViewModel::changed, this, &RecipeCollectionPicker::rebuild);
    retranslate();
    rebuild();
}

RecipeCollectionPicker::~RecipeCollectionPicker() = default;

void RecipeCollectionPicker::run(QCoro::Task<> change)
{
    // The lambda captures nothing on purpose. It is a temporary, and a coroutine that outlives it
    // would read captures that no longer exist, while parameters are moved into the coroutine's
    // own frame.
    detach([](RecipeCollectionPicker *sheet, QCoro::Task<> inner) -> QCoro::Task<> {
        // A failed write leaves the working set as it was; nothing is shown.
        auto changed = co_await settle(sheet, std::move(inner));
        if (changed.gone()) {
            co_return;
        }
        // Runs after a failure too, since the failure held in `changed` is not rethrown: the rows
        // then show the unchanged working set again, and a listener of changeFinished is not left
        // waiting.
        sheet->rebuild();
        Q_EMIT sheet->changeFinished();
    }(this, std::move(change)));
}

QCoro::Task<> RecipeCollectionPicker::setMembership(QString collectionId, bool isMember)
{
    // Copies held by the coroutine keep the view models alive until the write has ended, even if
    // the sheet and its members are destroyed during an await.
    const std::shared_ptr<FavoritesViewModel> favorites = _favorites;
    const std::shared_ptr<RecipeCollectionsViewModel> collections = _collections;
    const QString recipeId = _recipeId;

    auto written = co_await settle(this, collections->setRecipeMembership(collectionId, isMember, recipeId));
    if (written.gone()) {
        co_return;
    }
    if (written.take() == CollectionOperationResult::Failed) {
        // The working set stays as it was.
        MessageBar::showMessage(window(), localized(texts::collection::loadFailure));
        co_return;
    }
    // The folder is written before the favorite. A recipe that is a favorite already skips the
    // toggle, which would switch it off.
    if (isMember && !favorites->isFavorite(recipeId)) {
        // Becoming a favorite also files the recipe into the default collection.
        auto favored = co_await settle(this, favorites->toggle(recipeId));
        if (favored.gone()) {
            co_return;
        }
        favored.rethrowFailure();
        // Mirrors what the toggle did in the store, because the working set is not read again;
        // without it the default folder's row would stay unticked.
        _workingSet.insert(kDefaultRecipeCollectionId);
    }
    if (isMember) {
        _workingSet.insert(collectionId);
    } else {
        _workingSet.remove(collectionId);
    }
    // Tested after the removal above. From {default, A}, unticking A leaves {default} and the
    // favorite stays; from {A} alone it leaves nothing, and the toggle ends the favorite.
    if (_workingSet.isEmpty() && favorites->isFavorite(recipeId)) {
        // Out of its last folder: no longer a favorite.
        auto unfavored = co_await settle(this, favorites->toggle(recipeId));
        if (unfavored.gone()) {
            co_return;
        }
        unfavored.rethrowFailure();
    }
    rebuild();
}

QCoro::Task<> RecipeCollectionPicker::createFolder()
{
    const std::shared_ptr<FavoritesViewModel> favorites = _favorites;
    const QString recipeId = _recipeId;

    // The sheet itself is the context, so the new-folder dialog opens over it and the sheet stays
    // open below. The recipe id goes along for the folder to be created with the recipe in it.
    auto made = co_await settle(this, showCreateRecipeCollectionDialog(this, _collections, recipeId));
    if (made.gone()) {
        co_return;
    }
    const std::optional<RecipeCollection> created = made.take();
    // Cancelled or dismissed: no folder was made, so neither the set nor the favorite changes.
    if (!created) {
        co_return;
    }
    // The new folder already holds the recipe.
    _workingSet.insert(created->id);
    if (!favorites->isFavorite(recipeId)) {
        auto favored = co_await settle(this, favorites->toggle(recipeId));
        if (favored.gone()) {
            co_return;
        }
        favored.rethrowFailure();
        _workingSet.insert(kDefaultRecipeCollectionId);
    }
    rebuild();
}

QCoro::Task<> RecipeCollectionPicker::removeFromEveryFolder()
{
    const std::shared_ptr<FavoritesViewModel> favorites = _favorites;
    // It is a favorite (the button shows only then): the toggle takes it out
    // of the favorites and of every collection.
    auto toggled = co_await settle(this, favorites->toggle(_recipeId));
    if (toggled.gone()) {
        co_return;
    }
    toggled.rethrowFailure();
    // Reached only after the toggle succeeded; a failure is thrown one line earlier and leaves the
    // sheet open with its rows. The working set needs no update as the sheet closes here.
    accept();
}

void RecipeCollectionPicker::rebuild()
{
    // The rows are updated in place: a row stays the same widget while its
    // folder lives, so a click or the focus on it is never met by a row
    // being replaced; only folders that came or went add or remove a row.
    QHash<QString, PickerRow *> shown;
    for (int i = 0; i < _rows->count(); ++i) {
        // The cast needs no check of the type, as this method is what fills `_rows` and it puts
        // nothing but PickerRow widgets there.
        if (auto *row = static_cast<PickerRow *>(_rows->itemAt(i)->widget())) {
            shown.insert(row->collectionId(), row);
        }
    }
    QList<PickerRow *> ordered;
    for (const RecipeCollection &collection : _collections->collections()) {
        const bool checked = _workingSet.contains(collection.id);
        // take() removes the entry, so whatever is left in `shown` after the loop has no folder
        // any more. With rows A and B and folders A and C, A is reused, C is made and B remains to
        // be removed.
        PickerRow *row = shown.take(collection.id);
        if (row) {
            row->showCollection(collection, checked);
        } else {
            row = new PickerRow(collection, checked, body());
            const QString collectionId = collection.id;
            connect(row, &ClickableWidget::clicked, this, [this, collectionId] {
                // The click asks for the opposite of the set as it stands at that moment. The id
                // is captured instead of the row's mark, which would be out of date after the
                // first change.
                run(setMembership(collectionId, !_workingSet.contains(collectionId)));
            });
        }
        ordered.append(row);
    }
    for (PickerRow *gone : std::as_const(shown)) {
        _rows->removeWidget(gone);
        // The row lives on until the event loop deletes it; without a name, a lookup by object
        // name cannot find it beside a new row for the same folder. Deleting later also matters
        // because the change may come from a click on this very row.
        gone->setObjectName(QString());
        gone->hide();
        gone->deleteLater();
    }
    // After step i, positions 0 to i are final. From [A, B] to [B, A], step 0 finds A, moves B to
    // the front, and step 1 finds A in place. New rows are in no layout yet, so taking them out
    // first does nothing and the insert adds them.
    for (int i = 0; i < ordered.size(); ++i) {
        QLayoutItem *at = _rows->itemAt(i);
        if (!at || at->widget() != ordered.at(i)) {
            _rows->removeWidget(ordered.at(i));
            _rows->insertWidget(i, ordered.at(i));
        }
    }
    _removeAll->setVisible(_favorites->isFavorite(_recipeId));
}

void RecipeCollectionPicker::retranslate()
{
    _title->setText(localized(texts::collection::pickerTitle));
    _newFolder->setText(localized(texts::collection::newFolder));
    _removeAll->setText(localized(texts::collection::removeFromEveryFolder));
    _done->setText(localized(texts::collection::done));
}

void RecipeCollectionPicker::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Folder names and counts are localized inside the rows, so new button texts alone would
        // leave the rows in the old language.
        rebuild();
    }
    ModalOverlay::changeEvent(event);
}
