/*
 * Builds the form for a new folder and turns it into one call of the view model's
 * createCollection(). The constructor lays out empty labels and buttons, then chooseIcon(),
 * retranslate() and updateCounter() fill them from the members. save() checks the typed name,
 * locks the form through setSaving(), awaits the result and either closes the dialog with the
 * collection or unlocks the form with an error. The saving flag and the current error are kept as
 * state, so retranslate() can rebuild the visible texts at any moment, in a new language or in the
 * middle of a save.
 */
#include "ui/collection/widgets/create_recipe_collection_dialog.h"

#include "core/async.h"
#include "core/settle.h"
#include "ui/collection/texts/collection_texts.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"
#include "ui/collection/widgets/recipe_collection_dialogs.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/collection_pictogram.h"
#include "ui/core/widgets/text_length_limit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int dialogMaxWidth = 520;
constexpr int choicePictogramSize = 58;
constexpr int choicePadding = 4;
constexpr int progressDiameter = 18;

} // namespace

// One pictogram to choose: a checkable control around a CollectionPictogram,
// named by the icon's label.
class CollectionIconChoice : public ClickableWidget
{
public:
    CollectionIconChoice(RecipeCollectionIcon icon, QWidget *parent)
        : ClickableWidget(parent)
        , _icon(icon)
        , _pictogram(new CollectionPictogram(icon, choicePictogramSize, false, this))
    {
        setObjectName(QStringLiteral("collection-icon-") + recipeCollectionIconName(icon));
        setCheckable(true);
        setAccessibleRole(QAccessible::RadioButton);
        // The pictogram plus its padding on both sides: 58 + 2 * 4 = 66 pixels square, leaving a
        // rim of 4 pixels where the state layer and focus ring stay visible.
        setFixedSize(choicePictogramSize + 2 * choicePadding, choicePictogramSize + 2 * choicePadding);
        _pictogram->move(choicePadding, choicePadding);
        setCursor(Qt::PointingHandCursor);
        retranslate();
    }

    RecipeCollectionIcon icon() const { return _icon; }

    void setChosen(bool chosen)
    {
        // The checked state and the pictogram's look are separate, so both are set here to keep
        // them from drifting apart.
        setChecked(chosen);
        _pictogram->setSelected(chosen);
    }

    void retranslate() { setAccessibleName(collectionIconLabel(_icon)); }

protected:
    // Chosen by the dialog, not by toggling: a second press keeps the choice.
    void activate() override {}

    void paintEvent(QPaintEvent *) override
    {
        // At rest there is nothing to draw here: the pictogram is a child widget and paints itself
        // on top.
        if (stateLayerOpacity() <= 0 && !hasVisibleFocus()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The corner grows with the control's size: 0.24 * 66 gives a radius of 15.84.
        const qreal radius = 0.24 * (choicePictogramSize + 2 * choicePadding);
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, withOpacity(appTheme().colors.onSurface, stateLayerOpacity()));
        paintFocusRing(painter, shape);
    }

private:
    RecipeCollectionIcon _icon;
    CollectionPictogram *_pictogram;
};

CreateRecipeCollectionDialog::CreateRecipeCollectionDialog(QWidget *context,
                                                           std::shared_ptr<RecipeCollectionsViewModel> collections,
                                                           std::optional<QString> initialRecipeId)
    : ModalOverlay(context, Placement::Centered, dialogMaxWidth)
    , _collections(std::move(collections))
    , _initialRecipeId(std::move(initialRecipeId))
{
    setObjectName(QStringLiteral("create-recipe-collection-dialog"));
    const ThemeMetrics &m = appTheme().metrics;
    QVBoxLayout *layout = bodyLayout();
    layout->setSpacing(0);

    _title = new QLabel(body());
    _title->setTextFormat(Qt::PlainText);
    setTextStyle(_title, TextStyle::HeadlineSmall);
    layout->addWidget(_title);
    layout->addSpacing(m.spaceL);

    _nameLabel = new QLabel(body());
    _nameLabel->setTextFormat(Qt::PlainText);
    setTextStyle(_nameLabel, TextStyle::LabelMedium);
    setTextTone(_nameLabel, TextTone::Variant);
    layout->addWidget(_nameLabel);
    layout->addSpacing(m.spaceXs);

    _name = new QLineEdit(body());
    _name->setObjectName(QStringLiteral("collection-name-field"));
    limitTextLength(_name, nameLimit);
    connect(_name, &QLineEdit::textChanged, this, &CreateRecipeCollectionDialog::updateCounter);
    layout->addWidget(_name);
    layout->addSpacing(m.spaceXs);

    // Under the field: the error text at the start, the counter at the end.
    auto *helper = new QHBoxLayout;
    helper->setContentsMargins(m.spaceL, 0, m.spaceL, 0);
    _errorLabel = new QLabel(body());
    _errorLabel->setObjectName(QStringLiteral("collection-name-error"));
    _errorLabel->setTextFormat(Qt::PlainText);
    _errorLabel->setWordWrap(true);
    setTextStyle(_errorLabel, TextStyle::BodySmall);
    setTextTone(_errorLabel, TextTone::Error);
    // The stretch gives the error text all the free width, so a long message wraps there while the
    // counter keeps its own width at the end.
    helper->addWidget(_errorLabel, 1);
    _counter = new QLabel(body());
    _counter->setObjectName(QStringLiteral("collection-name-counter"));
    _counter->setTextFormat(Qt::PlainText);
    setTextStyle(_counter, TextStyle::BodySmall);
    setTextTone(_counter, TextTone::Variant);
    helper->addWidget(_counter, 0, Qt::AlignTop);
    layout->addLayout(helper);
    layout->addSpacing(m.spaceL);

    _iconHeading = new QLabel(body());
    _iconHeading->setTextFormat(Qt::PlainText);
    setTextStyle(_iconHeading, TextStyle::TitleSmall);
    layout->addWidget(_iconHeading);
    layout->addSpacing(m.spaceS);

    auto *choices = new QWidget(body());
    auto *grid = new QGridLayout(choices);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(m.spaceXs);
    grid->setVerticalSpacing(m.spaceXs);
    // The pictograms are one stop of the Tab chain; the arrow keys choose.
    auto *keys = new ArrowKeyGroup(choices);
    int index = 0;
    for (RecipeCollectionIcon icon : allRecipeCollectionIcons) {
        // Favorites gets no control and uses up no index, so the grid has no gap where it was
        // skipped.
        if (icon == RecipeCollectionIcon::Favorites) {
            continue;
        }
        auto *choice = new CollectionIconChoice(icon, choices);
        keys->addMember(choice);
        connect(choice, &ClickableWidget::clicked, this, [this, icon] {
            // The pictograms stay enabled during a save, so this test is what keeps the shown
            // choice equal to the icon already sent.
            if (!_saving) {
                chooseIcon(icon);
            }
        });
        _choices.insert(icon, choice);
        // Five to a row: index 4 ends row 0 at column 4, and index 6 lands in row 1, column 1.
        grid->addWidget(choice, index / 5, index % 5);
        ++index;
    }
    // Column 5 holds no pictogram; as the only one with a stretch it takes the spare width and
    // keeps the others packed at the start.
    grid->setColumnStretch(5, 1);
    layout->addWidget(choices);
    layout->addSpacing(m.spaceXl);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(m.spaceS);
    actions->addStretch(1);
    _cancel = new QPushButton(body());
    _cancel->setObjectName(QStringLiteral("collection-dialog-cancel"));
    _cancel->setProperty("buttonStyle", QStringLiteral("text"));
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(_cancel);
    _create = new QPushButton(body());
    _create->setObjectName(QStringLiteral("collection-dialog-create"));
    // Return creates from the name and from the pictograms alike.
    _create->setDefault(true);
    // The click handler can't await, so the coroutine is detached; save() reports its outcome
    // through the form itself.
    connect(_create, &QPushButton::clicked, this, [this] { detach(save()); });
    // A layout inside the button centres the circle over the place where the label is normally
    // drawn.
    auto *createLayout = new QHBoxLayout(_create);
    createLayout->setContentsMargins(0, 0, 0, 0);
    _progress = new CircularProgress(progressDiameter, _create);
    _progress->setObjectName(QStringLiteral("collection-dialog-progress"));
    _progress->hide();
    createLayout->addWidget(_progress, 0, Qt::AlignCenter);
    actions->addWidget(_create);
    layout->addLayout(actions);

    // These calls need every widget above to exist. The first marks the default pictogram, since
    // the choices are created unmarked, and the last shows the counter for the empty field, which
    // has sent no textChanged yet.
    chooseIcon(_chosenIcon);
    retranslate();
    updateCounter();
    setInitialFocus(_name);
}

CreateRecipeCollectionDialog::~CreateRecipeCollectionDialog() = default;

void CreateRecipeCollectionDialog::chooseIcon(RecipeCollectionIcon icon)
{
    // No control stands for favorites, so accepting it would leave every pictogram unmarked.
    if (icon == RecipeCollectionIcon::Favorites) {
        return;
    }
    _chosenIcon = icon;
    // Setting all of them on each call leaves exactly one marked, without having to remember the
    // earlier choice.
    for (auto it = _choices.cbegin(); it != _choices.cend(); ++it) {
        it.value()->setChosen(it.key() == icon);
    }
}

QString CreateRecipeCollectionDialog::errorText() const
{
    return _errorLabel->text();
}

QCoro::Task<> CreateRecipeCollectionDialog::save()
{
    // The flag is raised before the first co_await, so a second call during a running save ends
    // here and can't create a second folder.
    if (_saving) {
        co_return;
    }
    // The field's limit keeps the name short enough; a name of white space
    // only is the one the rule can still refuse.
    const std::optional<RecipeCollectionName> name = RecipeCollectionName::tryCreate(_name->text());
    if (!name) {
        setError(&texts::collection::folderName);
        co_return;
    }
    // Locked before the old error is cleared: setSaving() runs retranslate(), which writes the
    // stored error again, and setError(nullptr) then removes it for the new attempt.
    setSaving(true);
    setError(nullptr);

    // The local copy keeps the view model alive for the whole await, even when the dialog and its
    // own pointer are destroyed first.
    const std::shared_ptr<RecipeCollectionsViewModel> collections = _collections;
    // A failure of the store or the view model leaves the form as typed.
    auto made = co_await settle(this, collections->createCollection(name->value(), _chosenIcon, _initialRecipeId));
    // The dialog no longer exists in this case, so the coroutine must leave before it touches a
    // member.
    if (made.gone()) {
        co_return;
    }
    const std::optional<RecipeCollection> created = made.take();
    if (!created) {
        // Unlocking only changes the controls, so the user can press the main button again with
        // the same name and pictogram.
        setSaving(false);
        setError(&texts::collection::loadFailure);
        co_return;
    }
    // Stored before done(), so code that reacts to the dialog's closing already finds it in
    // createdCollection(). The form stays locked, as it is about to go away.
    _created = created;
    done(QDialog::Accepted);
}

void CreateRecipeCollectionDialog::setSaving(bool saving)
{
    _saving = saving;
    _cancel->setEnabled(!saving);
    _create->setEnabled(!saving);
    // Read-only rather than disabled: the text can't change under the running save, but the field
    // can keep the focus.
    _name->setReadOnly(saving);
    _progress->setVisible(saving);
    // Swaps the main button's label for the circle or back, as that text depends on the flag.
    retranslate();
}

void CreateRecipeCollectionDialog::setError(const Tr *text)
{
    // The pointer is kept instead of the finished string, so the message can be localized again
    // later. It must therefore point to a text that outlives the dialog; null means no error.
    _error = text;
    _errorLabel->setText(text ? localized(*text) : QString());
}

void CreateRecipeCollectionDialog::updateCounter()
{
    _counter->setText(textLengthCounter(_name->text(), nameLimit));
}

void CreateRecipeCollectionDialog::retranslate()
{
    _title->setText(localized(texts::collection::newFolder));
    _nameLabel->setText(localized(texts::collection::folderName));
    _name->setPlaceholderText(localized(texts::collection::folderNameHint));
    _name->setAccessibleName(localized(texts::collection::folderName));
    _iconHeading->setText(localized(texts::collection::choosePictogram));
    _cancel->setText(localized(texts::collection::cancel));
    // The progress circle stands in for the label while saving; the width stays.
    const QString createText = localized(texts::collection::createFolder);
    // Measured from the full label even while it is hidden: a label 90 pixels wide gives a minimum
    // of 138, with or without the text.
    _create->setMinimumWidth(_create->fontMetrics().horizontalAdvance(createText) + 48);
    _create->setText(_saving ? QString() : createText);
    // Set on its own because the visible text is empty during a save, and a screen reader still
    // needs a name for the button.
    _create->setAccessibleName(createText);
    for (CollectionIconChoice *choice : std::as_const(_choices)) {
        choice->retranslate();
    }
    // Looks the current error up in the new language; without one it just leaves the label empty.
    setError(_error);
}

void CreateRecipeCollectionDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    ModalOverlay::changeEvent(event);
}
