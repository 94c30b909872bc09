/*
 * Builds and runs the page of one recipe: an app bar, a notice about unusable saved data, and a
 * stack that shows a loading, not-found, error or content page. The view model drives it: each
 * change goes through showViewModel, which picks the page from the load state and builds the
 * content the first time the state is Ready. Content widgets bake in their language and colors, so
 * a theme or language change throws them away and builds them again, while the app bar and the
 * message views are updated in place. The buttons pass copies of the recipe and services to
 * coroutines declared elsewhere.
 */
#include "ui/recipe_detail/recipe_detail_screen.h"

#include "core/async.h"
#include "data/repositories/recipe_repository.h"
#include "l10n/app_localizations.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/core/widgets/back_button.h"
#include "ui/core/widgets/collection_pictogram.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/recipe_card_actions.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/icon_badge.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/kit_texts.h"
#include "ui/core/widgets/local_data_notice.h"
#include "ui/core/widgets/shopping_list_mark.h"
#include "ui/core/widgets/timing_plan_mark.h"
#include "ui/core/widgets/wrapped_text.h"
#include "ui/recipe_detail/recipe_detail_actions.h"
#include "ui/recipe_detail/texts/recipe_detail_texts.h"
#include "ui/recipe_detail/view_models/recipe_detail_view_model.h"
#include "ui/core/widgets/flow_layout.h"
#include "ui/recipe_detail/widgets/recipe_detail_header.h"
#include "ui/recipe_detail/widgets/recipe_guidance_views.h"
#include "ui/recipe_detail/widgets/section_title.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace t = texts::recipe_detail;

// The app bar's title on one line, cut with an ellipsis.
class RecipeDetailTitle : public QLabel
{
public:
    // The horizontal policy is Ignored so that a long title does not force a minimum width on the
    // app bar; the label takes whatever width the row has left over and cuts its text to that.
    explicit RecipeDetailTitle(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    const QString &fullText() const { return _full; }

    // The label itself holds only the cut text, so the whole title is kept in _full and also given
    // to the accessible name and the tooltip. Anyone who needs the title should read fullText(),
    // not text().
    void setFullText(const QString &text)
    {
        _full = text;
        setAccessibleName(text);
        setToolTip(plainToolTip(text));
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

    void changeEvent(QEvent *event) override
    {
        // The base class goes first so that fontMetrics() already measures with the new font when
        // the title is cut again.
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            elide();
        }
    }

private:
    // Cuts from _full rather than from the shown text, so characters lost in a narrow window come
    // back when it grows. The text is set only when it differs, which spares a needless layout
    // pass on each resize step.
    void elide()
    {
        const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, std::max(0, width()));
        if (shown != text()) {
            setText(shown);
        }
    }

    QString _full;
};

namespace {

// Sizes in device-independent pixels. The two maximum widths limit the centred columns: 900 for
// the recipe, 480 for the short not-found and error messages.
constexpr int maxContentWidth = 900;
constexpr int maxMessageWidth = 480;
constexpr int messageIconSize = 56;
constexpr int metadataBlockWidth = 260;
constexpr int stepNumberSize = 32;

// A round app-bar action around a pictogram of its own.
class AppBarAction : public ClickableWidget
{
public:
    // Takes over the pictogram: setParent makes this button its owner, so callers may pass one
    // created without a parent. The 48 by 48 box is the click area and is larger than the
    // pictograms put in it.
    AppBarAction(QWidget *pictogram, QWidget *parent)
        : ClickableWidget(parent)
    {
        setFixedSize(48, 48);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        pictogram->setParent(this);
        // Mouse events pass through the pictogram to the button; otherwise a click on the middle
        // of the button would land on the child widget first.
        pictogram->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(pictogram, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Inset by 2 pixels on each side, so the 48 pixel box holds a circle of 44 and the focus
        // ring, drawn along the same shape, has room at the edges.
        shape.addEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        if (const qreal opacity = stateLayerOpacity(); opacity > 0) {
            painter.fillPath(shape, withOpacity(appTheme().colors.onSurface, opacity));
        }
        paintFocusRing(painter, shape);
    }
};

// The 1-based number of a method step in a filled circle.
class StepNumber : public QWidget
{
public:
    // The number is painted and not held in a label, so the accessible name is what gives it to a
    // screen reader.
    StepNumber(int number, QWidget *parent)
        : QWidget(parent)
        , _number(number)
    {
        setFixedSize(stepNumberSize, stepNumberSize);
        setAccessibleName(QString::number(number));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &colors = appTheme().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(colors.onPrimary);
        painter.setFont(styledFont(TextStyle::LabelLarge, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(_number));
    }

private:
    int _number;
};

// True when `text` has an entry under the locale's full tag or its language
// code (the deprecated codes already mapped to the current ones).
bool containsLocale(const LocalizedText &text, const AppLocale &locale)
{
    // Either match is enough: with the locale "de-AT" a text that has just a "de" entry counts as
    // present, while one that has just "en" does not and leads to the language notice.
    return text.find(locale.tag()) || text.find(locale.languageCode());
}

// The color is drawn into the pixmap, so the label does not follow a theme change by itself; it
// gets new colors when the content is built again.
QLabel *iconLabel(KitIcon icon, const QColor &color, qreal dpr, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(kitIcon(icon, 24, color, dpr).pixmap(QSize(24, 24), dpr));
    label->setFixedSize(24, 24);
    return label;
}

// The key becomes the object name. The button stretches to the width of the column, while its
// height follows from the minimum set in its own style sheet together with the Fixed vertical
// policy.
QPushButton *actionButton(const QString &key, const QString &text, bool outlined, int height, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    // Named as shown; the page builds its actions again on a language change.
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    // The application style sheet sets the usual button height; this one is taller.
    button->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; }").arg(height));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (outlined) {
        // Qt style sheets match such a property when the widget is polished, so it is set here,
        // before the button is first shown. Changing it later would need the style to be polished
        // again.
        button->setProperty("buttonStyle", QStringLiteral("outlined"));
    }
    return button;
}

// Returned as a plain QWidget: the caller just puts its layout on it. A card that also needs a
// color of its own, like the review notice, is created directly as a CardFrame.
QWidget *noticeCard(const QString &key, CardFrame::Variant variant, QWidget *parent)
{
    auto *card = new CardFrame(variant, parent);
    card->setObjectName(key);
    card->setPadding(16);
    return card;
}

// The caption follows from the position of the line alone: 0 is the yield, 1 the time, 2 the
// equipment, and anything after that is additional. Five lines therefore give two blocks with the
// additional caption, and reordering the lines would put them under the wrong captions.
QWidget *metadataBlock(int index, const QString &line, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("recipe-detail-metadata-%1").arg(index));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const Tr &label = index == 0 ? t::metadataYield
                      : index == 1 ? t::metadataTime
                      : index == 2 ? t::metadataEquipment
                                   : t::metadataAdditional;
    QLabel *caption = createContentLabel(localized(label), TextStyle::LabelMedium, block);
    caption->setObjectName(QStringLiteral("recipe-detail-metadata-label"));
    setTextTone(caption, TextTone::Variant);
    column->addWidget(caption);
    QLabel *value = createContentLabel(line, TextStyle::BodyMedium, block);
    value->setObjectName(QStringLiteral("recipe-detail-metadata-value"));
    setLabelFont(value, TextStyle::BodyMedium, QFont::Bold);
    column->addWidget(value);
    return block;
}

} // namespace

// The order matters. The app bar, the notice and the stacked pages must exist before retranslate
// and showViewModel, which use them without null checks, and the changed signal is connected
// before the load starts so that no change made by the load is missed.
RecipeDetailScreen::RecipeDetailScreen(const QString &recipeId, RecipeDetailDependencies dependencies,
                                       QWidget *parent)
    : QWidget(parent)
    , _viewModel(new RecipeDetailViewModel(std::move(dependencies.recipes), recipeId, this))
    , _cardActions(std::move(dependencies.cardActions))
    , _services(std::move(dependencies.services))
{
    setObjectName(QStringLiteral("recipe-detail-screen"));
    _viewModel->setObjectName(QStringLiteral("recipe-detail-model-") + recipeId);
    // The card actions may be null; the screen then works without favorites and folders, and each
    // later use checks for it.
    if (_cardActions) {
        connect(_cardActions.get(), &RecipeCardActions::favoritesChanged, this, &RecipeDetailScreen::updateFavorite);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createAppBar());
    // Saved data that cannot be used: its cause above the recipe, whose
    // actions that would save something are gone while it shows.
    _localData = new LocalDataNotice(_cardActions ? _cardActions->localData() : nullptr, this);
    layout->addWidget(_localData);
    connect(_localData, &LocalDataNotice::causeShown, this, [this] {
        // Two calls because the saving actions sit in two places: showSavingActions handles the
        // buttons in the content, showViewModel the favorite and folder buttons in the app bar.
        showSavingActions();
        showViewModel();
    });

    _pages = new QStackedWidget(this);
    layout->addWidget(_pages, 1);

    _loadingPage = new QWidget(_pages);
    _loadingPage->setObjectName(QStringLiteral("recipe-detail-loading"));
    auto *loadingLayout = new QVBoxLayout(_loadingPage);
    loadingLayout->addWidget(new CircularProgress(48, _loadingPage), 0, Qt::AlignCenter);
    _pages->addWidget(_loadingPage);

    // Both message views start without texts; the retranslate call below fills them in, as it does
    // after a language change.
    _notFound = createMessageView(QStringLiteral("recipe-detail-not-found"), KitIcon::SearchOff);
    _notFound.button->setIcon(kitIcon(KitIcon::ArrowBack, 18, appTheme().colors.onSecondaryContainer, devicePixelRatioF()));
    connect(_notFound.button, &QPushButton::clicked, this, &RecipeDetailScreen::goToLibrary);
    _error = createMessageView(QStringLiteral("recipe-detail-error"), KitIcon::CloudOff);
    // Trying again runs the same load as the constructor; its outcome comes back through the
    // changed signal, like the first one.
    connect(_error.button, &QPushButton::clicked, this, [this] { detach(_viewModel->load()); });

    _contentScroll = makePageScrollArea(_pages, QStringLiteral("recipe-detail-content"));
    _contentScroll->viewport()->setAutoFillBackground(true);
    _pages->addWidget(_contentScroll);

    // The icons are redrawn at once, which also covers the message views outside the content. The
    // recipe content follows a little later through the scheduled rebuild, which does nothing if
    // no content has been built yet.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        updateActionIcons();
        scheduleContentRebuild();
    });
    connect(_viewModel, &RecipeDetailViewModel::changed, this, &RecipeDetailScreen::showViewModel);

    retranslate();
    showViewModel();
    detach(_viewModel->load());
}

RecipeDetailScreen::~RecipeDetailScreen()
{
    // Disposed here, while the members of the screen are still alive. The object itself is deleted
    // later, with the other children, by the QObject destructor.
    _viewModel->dispose();
}

// The title is the one item with a stretch factor, so it takes the free width and keeps the two
// actions at the right edge.
QWidget *RecipeDetailScreen::createAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("recipe-detail-app-bar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(4);

    _back = new BackButton(routes::discover, bar);
    _back->setObjectName(QStringLiteral("recipe-detail-back"));
    row->addWidget(_back);
    row->addSpacing(4);

    _title = new RecipeDetailTitle(bar);
    _title->setObjectName(QStringLiteral("recipe-detail-title"));
    setTextStyle(_title, TextStyle::TitleLarge);
    row->addWidget(_title, 1);

    // Created without a parent because AppBarAction adopts it. The pointer is kept so that
    // updateFavorite can switch its selected state.
    _favoriteIcon = new BrandNavigationIcon(QStringLiteral("collection"), false, 24);
    _favoriteButton = new AppBarAction(_favoriteIcon, bar);
    _favoriteButton->setObjectName(QStringLiteral("recipe-detail-favorite"));
    connect(_favoriteButton, &ClickableWidget::clicked, this, [this] {
        // The handler changes nothing on the screen itself: the icon and tooltip follow from
        // favoritesChanged, which is connected to updateFavorite. That way a change made elsewhere
        // shows up here too.
        if (_cardActions && _viewModel->recipe()) {
            _cardActions->toggleFavorite(this, _viewModel->recipeId());
        }
    });
    row->addWidget(_favoriteButton);

    _folderButton = new AppBarAction(new CollectionPictogram(RecipeCollectionIcon::Favorites, 28, false), bar);
    _folderButton->setObjectName(QStringLiteral("recipe-detail-save-to-folder"));
    connect(_folderButton, &ClickableWidget::clicked, this, [this] {
        if (_cardActions && _viewModel->recipe()) {
            _cardActions->organize(this, _viewModel->recipeId());
        }
    });
    row->addWidget(_folderButton);
    return bar;
}

// Also adds the view to _pages, so the stack must exist first. The key names the scroll area and
// prefixes the parts: "recipe-detail-error" gives "recipe-detail-error-title", "-text" and
// "-button". The returned struct just points at widgets that the stack owns.
RecipeDetailScreen::MessageView RecipeDetailScreen::createMessageView(const QString &key, KitIcon icon)
{
    MessageView view;
    QScrollArea *scroll = makePageScrollArea(_pages, key);
    scroll->viewport()->setAutoFillBackground(true);
    const CentredColumn centred = makeCentredColumn(maxMessageWidth, QMargins(24, 24, 24, 24));
    QWidget *page = centred.page;
    QWidget *column = centred.column;
    QVBoxLayout *layout = centred.layout;
    layout->setSpacing(12);
    // Together with the equal stretch at the end this keeps the message in the vertical middle of
    // the page.
    layout->addStretch(1);
    layout->addWidget(new IconBadge(icon, messageIconSize, IconBadge::Tone::Secondary, -1, 0.5, column), 0,
                      Qt::AlignHCenter);
    view.title = new SectionTitle(QString(), TextStyle::TitleLarge, column);
    view.title->setObjectName(key + QStringLiteral("-title"));
    view.title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(view.title);
    view.text = createContentLabel(QString(), TextStyle::BodyMedium, column);
    view.text->setObjectName(key + QStringLiteral("-text"));
    view.text->setAlignment(Qt::AlignHCenter);
    setTextTone(view.text, TextTone::Variant);
    layout->addWidget(view.text);
    layout->addSpacing(8);
    view.button = new QPushButton(column);
    view.button->setObjectName(key + QStringLiteral("-button"));
    view.button->setProperty("buttonStyle", QStringLiteral("tonal"));
    view.button->setCursor(Qt::PointingHandCursor);
    view.button->setIconSize(QSize(18, 18));
    layout->addWidget(view.button, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The scroll area takes ownership of the page and everything in it.
    scroll->setWidget(page);
    _pages->addWidget(scroll);
    view.page = scroll;
    return view;
}

// Brings the app bar and the visible page in line with the view model. It may be called at any
// time after construction and as often as needed, since it just reads the current state.
void RecipeDetailScreen::showViewModel()
{
    const auto &recipe = _viewModel->recipe();
    // Until a recipe is loaded, and when loading fails, the title falls back to the general word
    // for a recipe.
    _title->setFullText(recipe ? recipe->title.resolve(Localization::instance().locale()) : localized(t::recipe));
    // Both conditions must hold: there is a recipe to save, and the saved data can be used.
    _favoriteButton->setVisible(recipe.has_value() && !_localData->showsCause());
    _folderButton->setVisible(recipe.has_value() && !_localData->showsCause());
    updateFavorite();

    switch (_viewModel->state()) {
    case LoadState::Loading:
        _pages->setCurrentWidget(_loadingPage);
        break;
    case LoadState::NotFound:
        _pages->setCurrentWidget(_notFound.page);
        break;
    case LoadState::Failed:
        _pages->setCurrentWidget(_error.page);
        break;
    case LoadState::Ready:
        // Content is built on the first Ready only. Later calls keep the page as it is; after
        // that, just a theme or language change builds it again. If there was no recipe to build
        // from, the flag stays false and the next call tries again.
        if (!_contentBuilt) {
            rebuildContent();
        }
        _pages->setCurrentWidget(_contentScroll);
        break;
    }
}

void RecipeDetailScreen::scheduleContentRebuild()
{
    // Several requests before the event loop runs again lead to one rebuild, for example a theme
    // and a language change together. Without content there is nothing to renew: the first build
    // reads the current locale and theme anyway.
    if (_rebuildScheduled || !_contentBuilt) {
        return;
    }
    _rebuildScheduled = true;
    // Built again after the event that asked for it has reached every child.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a request arriving during it is scheduled instead of
        // being dropped.
        _rebuildScheduled = false;
        rebuildContent();
    });
}

void RecipeDetailScreen::rebuildContent()
{
    const auto &recipe = _viewModel->recipe();
    if (!recipe) {
        return;
    }
    // Read before the old page is taken out, because the scroll bar loses its range, and with it
    // the position, once the page is gone.
    const int scroll = _contentScroll->verticalScrollBar() ? _contentScroll->verticalScrollBar()->value() : 0;
    // takeWidget gives up ownership, so the page is deleted here; on the first build it returns
    // null, which delete accepts. The button members point at deleted widgets from here until
    // createContent assigns them again, so nothing in between may use them.
    delete _contentScroll->takeWidget();
    _contentScroll->setWidget(createContent(*recipe));
    _contentBuilt = true;
    if (scroll > 0) {
        // Restored in a later turn of the event loop, when the new page can have been laid out and
        // the scroll range is known. Set right away, the value could be cut to a range that is
        // still too small. If the new page is shorter, Qt limits the value to its end.
        QTimer::singleShot(0, this, [this, scroll] { _contentScroll->verticalScrollBar()->setValue(scroll); });
    }
}

// Builds the whole page from top to bottom. Most sections are left out when their part of the
// recipe is empty, along with their title and spacing. It also replaces the button members, so it
// must not be used to make a second page beside the current one.
QWidget *RecipeDetailScreen::createContent(const RecipeDetail &recipe)
{
    const AppLocale locale = Localization::instance().locale();
    const ColorScheme &colors = appTheme().colors;
    const qreal dpr = devicePixelRatioF();

    const CentredColumn centred = makeCentredColumn(maxContentWidth, QMargins(16, 8, 16, 40));
    QWidget *page = centred.page;
    page->setObjectName(QStringLiteral("recipe-detail-page"));
    QWidget *column = centred.column;
    column->setObjectName(QStringLiteral("recipe-detail-column"));
    QVBoxLayout *layout = centred.layout;
    layout->setSpacing(16);

    // The header.
    layout->addWidget(new RecipeDetailHeader(recipe, locale, column));

    // 2.–4. The actions.
    _startCook = actionButton(QStringLiteral("recipe-detail-start-cook"), localized(t::startCooking), false, 56, column);
    // A recipe without steps keeps the button but disabled, whereas the shopping button below is
    // left out when there are no ingredients.
    _startCook->setEnabled(!recipe.steps.isEmpty());
    connect(_startCook, &QPushButton::clicked, this, [this] { runAction(&startCook); });
    layout->addWidget(_startCook);
    _planTiming = actionButton(QStringLiteral("recipe-detail-plan-timing"), localized(t::planServingTime), true, 52, column);
    connect(_planTiming, &QPushButton::clicked, this, [this] { runAction(&planTiming); });
    layout->addWidget(_planTiming);
    // Reset first because the old button was deleted with the previous page. Without ingredients
    // no new one is made, and null is what showSavingActions and updateActionIcons check for.
    _addToShopping = nullptr;
    if (!recipe.ingredients.isEmpty()) {
        _addToShopping =
            actionButton(QStringLiteral("recipe-detail-add-shopping"), localized(t::addToShoppingList), true, 52, column);
        connect(_addToShopping, &QPushButton::clicked, this, [this] { runAction(&addToShoppingList); });
        layout->addWidget(_addToShopping);
    }
    // The buttons are new at each build, so their visibility and icons have to be applied again,
    // after all three members are set.
    showSavingActions();
    updateActionIcons();

    // Recommended with.
    if (!recipe.recommendedCategoryTitles.isEmpty()) {
        auto *card = noticeCard(QStringLiteral("recipe-detail-recommended"), CardFrame::Variant::Outlined, column);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setSpacing(10);
        cardColumn->addWidget(new SectionTitle(localized(t::recommendedWith), TextStyle::TitleSmall, card));
        auto *chips = new FlowLayout(nullptr, 8, 8);
        for (const LocalizedText &title : recipe.recommendedCategoryTitles) {
            auto *chip = new Chip(title.resolve(locale), card);
            chip->setObjectName(QStringLiteral("recipe-detail-recommended-chip"));
            // A tag that names a category, not a control: nothing happens on
            // a click, so it is neither reached nor announced as one. It is
            // text to read, so it keeps the chip's readable label rather
            // than the faded one of a control that is switched off.
            chip->setCheckable(false);
            chip->setFocusPolicy(Qt::NoFocus);
            chip->setAttribute(Qt::WA_TransparentForMouseEvents);
            chip->setAccessibleRole(QAccessible::StaticText);
            chip->setAccessibleName(chip->text());
            chips->addWidget(chip);
        }
        cardColumn->addLayout(chips);
        layout->addWidget(card);
    }

    // 6.–8. Guidance.
    if (!recipe.equipment.isEmpty()) {
        layout->addSpacing(8);
        layout->addWidget(createEquipmentGuidanceSection(recipe, locale, column));
    }
    if (!recipe.coachTips.isEmpty()) {
        layout->addSpacing(8);
        layout->addWidget(createRecipeCoachSection(recipe, locale, column));
    }
    // A missing status shows no notice; a status that is present and is anything other than
    // "reviewed" shows it. The recipe's own reviewStatus is separate and is handled by the review
    // notice further down.
    if (recipe.guidanceReviewStatus && *recipe.guidanceReviewStatus != QLatin1String("reviewed")) {
        layout->addWidget(createGuidanceDraftNotice(column));
    }

    // The language notice.
    if (!containsLocale(recipe.title, locale) || !containsLocale(recipe.subtitle, locale)) {
        // One missing text is enough: a title in the current language with a subtitle in another
        // still shows the notice. Ingredients and steps are not looked at.
        auto *card = noticeCard(QStringLiteral("recipe-detail-language-notice"), CardFrame::Variant::Outlined, column);
        auto *row = new QHBoxLayout(card);
        row->setSpacing(14);
        row->addWidget(iconLabel(KitIcon::Translate, colors.primary, dpr, card), 0, Qt::AlignTop);
        QLabel *text = createContentLabel(t::languageNotice(recipe.sourceLocale), TextStyle::BodyMedium, card);
        text->setObjectName(QStringLiteral("recipe-detail-language-notice-text"));
        row->addWidget(text, 1);
        layout->addWidget(card);
    }

    // The review notice.
    if (recipe.reviewStatus != QLatin1String("reviewed") || !recipe.warnings.isEmpty()) {
        // Two independent reasons lead here, so a recipe marked "reviewed" still gets this card if
        // it has warnings.
        auto *card = new CardFrame(CardFrame::Variant::Filled, column);
        card->setObjectName(QStringLiteral("recipe-detail-review-notice"));
        card->setColor(CardColor::ErrorContainer);
        card->setPadding(16);
        // HexArgb keeps the alpha channel of the color. The value is fixed in the style sheet of
        // the labels, so it changes with the theme only through a rebuild.
        const QString textColor = QStringLiteral("color: %1;").arg(colors.onErrorContainer.name(QColor::HexArgb));
        auto *row = new QHBoxLayout(card);
        row->setSpacing(14);
        row->addWidget(iconLabel(KitIcon::FactCheck, colors.onErrorContainer, dpr, card), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(6);
        QLabel *text = createContentLabel(localized(t::reviewNotice), TextStyle::BodyMedium, card);
        text->setObjectName(QStringLiteral("recipe-detail-review-notice-text"));
        text->setStyleSheet(textColor);
        texts->addWidget(text);
        // The added line is the same for one warning or many; the warnings themselves are not
        // listed on this card.
        if (!recipe.warnings.isEmpty()) {
            QLabel *warnings = createContentLabel(localized(t::warningsLine), TextStyle::BodySmall, card);
            warnings->setObjectName(QStringLiteral("recipe-detail-review-warnings"));
            warnings->setStyleSheet(textColor);
            texts->addWidget(warnings);
        }
        row->addLayout(texts, 1);
        layout->addWidget(card);
    }

    // The original metadata.
    if (!recipe.meta.isEmpty()) {
        layout->addSpacing(8);
        layout->addWidget(new SectionTitle(localized(t::metadataTitle), TextStyle::TitleLarge, column));
        auto *card = noticeCard(QStringLiteral("recipe-detail-metadata"), CardFrame::Variant::Outlined, column);
        auto *blocks = new FlowLayout(card, 24, 16);
        // Equal widths make the blocks line up in columns when they wrap onto further rows.
        blocks->setItemWidth(metadataBlockWidth);
        for (int i = 0; i < recipe.meta.size(); ++i) {
            blocks->addWidget(metadataBlock(i, recipe.meta[i], card));
        }
        layout->addWidget(card);
    }

    // The ingredients.
    if (!recipe.ingredients.isEmpty()) {
        layout->addSpacing(8);
        layout->addWidget(new SectionTitle(localized(t::ingredientsTitle), TextStyle::TitleLarge, column));
        auto *card = noticeCard(QStringLiteral("recipe-detail-ingredients"), CardFrame::Variant::Outlined, column);
        auto *rows = new QVBoxLayout(card);
        rows->setSpacing(8);
        for (const QString &line : recipe.ingredients) {
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            QLabel *bullet = createContentLabel(QStringLiteral("•"), TextStyle::BodyLarge, card);
            // The bullet keeps to its own width and the text gets the rest, so a long ingredient
            // wraps beside the bullet and not under it.
            bullet->setWordWrap(false);
            setTextTone(bullet, TextTone::Primary);
            row->addWidget(bullet, 0, Qt::AlignTop);
            QLabel *text = createContentLabel(line, TextStyle::BodyLarge, card);
            text->setObjectName(QStringLiteral("recipe-detail-ingredient"));
            row->addWidget(text, 1);
            rows->addLayout(row);
        }
        layout->addWidget(card);
    }

    // The method.
    if (!recipe.steps.isEmpty()) {
        layout->addSpacing(8);
        auto *method = new QWidget(column);
        method->setObjectName(QStringLiteral("recipe-detail-method"));
        auto *steps = new QVBoxLayout(method);
        steps->setContentsMargins(0, 0, 0, 0);
        steps->setSpacing(10);
        steps->addWidget(new SectionTitle(localized(t::methodTitle), TextStyle::TitleLarge, method));
        steps->addSpacing(6);
        for (int i = 0; i < recipe.steps.size(); ++i) {
            // Steps are counted from 0 in the list but from 1 on the page: the step at index 0 is
            // named "recipe-detail-step-1" and shows the number 1.
            auto *card = noticeCard(QStringLiteral("recipe-detail-step-%1").arg(i + 1), CardFrame::Variant::Outlined,
                                    method);
            auto *row = new QHBoxLayout(card);
            row->setSpacing(14);
            row->addWidget(new StepNumber(i + 1, card), 0, Qt::AlignTop);
            QLabel *text = createContentLabel(recipe.steps[i], TextStyle::BodyLarge, card);
            text->setObjectName(QStringLiteral("recipe-detail-step-text"));
            row->addWidget(text, 1);
            steps->addWidget(card);
        }
        layout->addWidget(method);
    }
    // Takes up the spare height, so a short recipe stays at the top instead of being spread over
    // the page.
    layout->addStretch(1);
    return page;
}

// May run before any content exists, when the notice reports a cause during loading. The buttons
// are still null then and are skipped; createContent calls this again once they exist.
void RecipeDetailScreen::showSavingActions()
{
    // A cook, a serving plan and the shopping list all live in the saved data.
    const bool shown = !_localData->showsCause();
    for (QPushButton *action : {_startCook, _planTiming, _addToShopping}) {
        if (action) {
            action->setVisible(shown);
        }
    }
}

// Icons are finished pictures, so they are made again for each theme and each new set of buttons.
// The cook picture takes no theme colors; the other two are painted with them.
void RecipeDetailScreen::updateActionIcons()
{
    const qreal dpr = devicePixelRatioF();
    if (_startCook) {
        const QImage cook = BrandNavigationIcon::sourcePicture(QStringLiteral("cook"));
        _startCook->setIcon(QIcon(QPixmap::fromImage(cook)));
        _startCook->setIconSize(QSize(26, 26));
    }
    if (_planTiming) {
        // The lambda holds this local by reference, so it must not be kept beyond this block.
        const TimingPlanMark::Colors colors = TimingPlanMark::themeColors();
        _planTiming->setIcon(paintedIcon(30, dpr, [&colors](QPainter &painter, qreal side) {
            TimingPlanMark::paintMark(painter, side, colors);
        }));
        _planTiming->setIconSize(QSize(30, 30));
    }
    if (_addToShopping) {
        const ShoppingListMark::Colors colors = ShoppingListMark::themeColors(false);
        _addToShopping->setIcon(paintedIcon(30, dpr, [&colors](QPainter &painter, qreal side) {
            ShoppingListMark::paintMark(painter, side, colors);
        }));
        _addToShopping->setIconSize(QSize(30, 30));
    }
    // No null check is needed: both message views are created before the theme signal is connected
    // and before any content is built.
    _error.button->setIcon(kitIcon(KitIcon::Refresh, 18, appTheme().colors.onSecondaryContainer, dpr));
    _notFound.button->setIcon(kitIcon(KitIcon::ArrowBack, 18, appTheme().colors.onSecondaryContainer, dpr));
}

// Renews the texts that live as long as the screen. Those inside the recipe content are not
// touched here; they come from the rebuild that changeEvent schedules.
void RecipeDetailScreen::retranslate()
{
    _folderButton->setAccessibleName(localized(t::saveToFolder));
    _folderButton->setToolTip(localized(t::saveToFolder));
    _notFound.title->setText(localized(t::notFoundTitle));
    _notFound.text->setText(localized(t::notFoundText));
    _notFound.button->setText(localized(t::notFoundButton));
    _error.title->setText(localized(t::errorTitle));
    _error.text->setText(localized(t::errorText));
    _error.button->setText(localized(t::errorButton));
    const auto &recipe = _viewModel->recipe();
    _title->setFullText(recipe ? recipe->title.resolve(Localization::instance().locale()) : localized(t::recipe));
    updateFavorite();
}

// Without card actions the recipe counts as no favorite. The accessible name serves as the record
// of what was last shown: it differs after a toggle and also after a language change, so both
// cases set the new text, and otherwise nothing is touched.
void RecipeDetailScreen::updateFavorite()
{
    const bool favorite = _cardActions && _cardActions->isFavorite(_viewModel->recipeId());
    const QString tooltip = localized(favorite ? t::removeFromFavorites : t::addToFavorites);
    if (_favoriteButton->accessibleName() != tooltip) {
        _favoriteButton->setAccessibleName(tooltip);
        _favoriteButton->setToolTip(tooltip);
    }
    if (_favoriteIcon->isSelected() != favorite) {
        _favoriteIcon->setSelected(favorite);
    }
}

void RecipeDetailScreen::goToLibrary()
{
    // Outside a router the button does nothing.
    if (Router *router = Router::of(this)) {
        router->go(routes::discover);
    }
}

// The action is a coroutine that may go on after this call returns, and even after the screen is
// closed. It therefore takes everything by value: its own copies of the services and the recipe,
// and a QPointer that turns null when the screen is deleted. Without a loaded recipe nothing is
// started.
void RecipeDetailScreen::runAction(QCoro::Task<> (*action)(QPointer<QWidget>, RecipeDetailServices, RecipeDetail))
{
    if (const auto &recipe = _viewModel->recipe()) {
        detach(action(this, _services, *recipe));
    }
}

void RecipeDetailScreen::changeEvent(QEvent *event)
{
    // The lasting texts change at once, while the content is replaced after the event is over, so
    // that no child is deleted while the event is still being passed around.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        scheduleContentRebuild();
    }
    QWidget::changeEvent(event);
}
