/*
 * Shows one cook from the log, with its times, reflection, heat curves, photos and steps, and lets
 * the cook edit the reflection or delete the entry. The view model owns the data and the busy and
 * failure flags; its changed signal leads to showViewModel, which picks a page of the stack. For a
 * loaded entry that function first rebuilds the content if its signature differs and then
 * refreshes the parts that follow the flags, in that order. Saving and deleting run as detached
 * coroutines, which check after each wait whether the dialog or the screen is gone before they
 * touch it.
 */
#include "ui/cook_log/cook_log_detail_screen.h"

#include "core/async.h"
#include "core/settle.h"
#include "domain/models/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/time_of_day.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/cook_log/texts/cook_log_texts.h"
#include "ui/cook_log/widgets/cook_log_dialog_parts.h"
#include "ui/cook_log/widgets/cook_photo_gallery.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/back_button.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/cook_log_marks.h"
#include "ui/core/widgets/kit_texts.h"
#include "ui/core/widgets/local_data_notice.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/parchment_background.h"
#include "ui/core/widgets/probe_history_chart.h"
#include "ui/core/widgets/text_length_limit.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace t = texts::cook_log;

namespace {

constexpr int maxContentWidth = 900;
constexpr int heroHeight = 240;
// The limit is counted in UTF-16 units, the same measure as QString::size(), so an emoji outside
// the basic plane uses up two. The field and its counter share this constant and cannot drift
// apart.
constexpr TextLimit notesLimit{CookLogEntry::maximumNotesLength, TextLengthUnit::Utf16Units};

// Converts to local time and returns date and time with a newline between them. The newline is a
// separator for rebuildContent, which splits there and uses both halves, so neither half may be
// dropped. Hungarian puts the year first, other languages the month.
QString mediumDateTime(const QDateTime &utc)
{
    const bool hu = l10n().localeName() == QStringLiteral("hu");
    const QLocale locale = l10n().locale();
    const QDateTime local = utc.toLocalTime();
    return locale.toString(local.date(), hu ? QStringLiteral("yyyy. MMM d.") : QStringLiteral("MMM d, yyyy")) +
           QLatin1Char('\n') + time_of_day::format(local, time_of_day::Clock::Language);
}

// Raises an accessibility alert for a line that appears without taking the focus, which a screen
// reader could otherwise pass over. Call it after the label is shown.
void announce(QLabel *label)
{
    QAccessibleEvent alert(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// The reflection's card: the tertiary container, let 72 % through over the background.
class ReflectionCardFrame : public CardFrame
{
public:
    explicit ReflectionCardFrame(QWidget *parent)
        : CardFrame(CardFrame::Variant::Filled, parent)
    {
    }

protected:
    // Does not call the base class, so this tint is all that is painted and the page background
    // stays visible through it. Colour and radius are read from the theme at each paint.
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = theme.colors.tertiaryContainer;
        tint.setAlphaF(0.72f);
        QPainterPath path;
        path.addRoundedRect(bodyRect(), theme.metrics.cardRadius, theme.metrics.cardRadius);
        painter.fillPath(path, tint);
    }
};

// A plain function, so it can be handed to the flames as their label callback and also be called
// for the caption on the page.
QString ratingLabel(int count)
{
    return l10n().cookLogRatingValue(count);
}

// The notes and rating editor: an alert with the flames, the notes field and
// its failure line. Closes itself once a save succeeded.
QCoro::Task<> runReflectionEditor(QPointer<QWidget> context, QPointer<CookLogDetailViewModel> viewModel)
{
    // Without an entry there is nothing to edit, and no dialog opens.
    if (!context || !viewModel || !viewModel->entry()) {
        co_return;
    }
    // The fields are filled once from this copy. A change in the view model while the dialog is
    // open does not overwrite what the cook is typing.
    const CookLogEntry entry = *viewModel->entry();
    AwaitedDialog editor(new ModalOverlay(context, ModalOverlay::Placement::Centered, 520));
    const QPointer<ModalOverlay> dialog(editor.get());
    dialog->setObjectName(QStringLiteral("cook-log-reflection-editor"));
    QVBoxLayout *layout = dialog->bodyLayout();
    layout->setSpacing(12);
    layout->addWidget(cookLogText(localized(t::editorTitle), TextStyle::TitleLarge, dialog->body()));
    layout->addWidget(cookLogText(localized(t::yourRating), TextStyle::LabelLarge, dialog->body()));
    // The draft rating, shared by the flames' callback, the clear button and the save handler:
    // each holds a copy of the pointer and sees the same value. Empty means "not rated". Nothing
    // reaches the view model until save is pressed, so cancelling drops the draft.
    auto rating = std::make_shared<std::optional<int>>(entry.rating());
    auto *clear = new QPushButton(localized(t::clearRating), dialog->body());
    clear->setProperty("buttonStyle", QStringLiteral("text"));
    clear->setVisible(rating->has_value());
    // This callback records the choice and brings up the clear button; it does not redraw the
    // flames, which is done by the click handlers connected further down.
    auto *flames = new CookRatingFlames(
        *rating, ratingLabel,
        [rating, clear](int n) {
            *rating = n;
            clear->setVisible(true);
        },
        30, dialog->body());
    QPointer<CookRatingFlames> flamesGuard(flames);
    // Clearing has to touch three things together: the draft, the button itself, which has nothing
    // left to clear, and the flames on show.
    QObject::connect(clear, &QPushButton::clicked, dialog, [rating, clear, flamesGuard] {
        rating->reset();
        clear->setVisible(false);
        if (flamesGuard) {
            flamesGuard->setRating(std::nullopt);
        }
    });
    // Tapping a flame shows the new rating at once.
    for (int n = 1; n <= 5; ++n) {
        // Each flame is found by its object name, such as "cook-rating-flame-3", and one that is
        // not found is skipped. A tap on the third flame sets the display to 3 here.
        if (auto *button = flames->findChild<ClickableWidget *>(QStringLiteral("cook-rating-flame-%1").arg(n))) {
            QObject::connect(button, &ClickableWidget::clicked, flames, [flamesGuard, n] {
                if (flamesGuard) {
                    flamesGuard->setRating(n);
                }
            });
        }
    }
    auto *ratingRow = new QHBoxLayout();
    ratingRow->addWidget(flames, 1);
    ratingRow->addWidget(clear);
    layout->addLayout(ratingRow);

    layout->addWidget(cookLogText(localized(t::yourNotes), TextStyle::LabelLarge, dialog->body()));
    auto *notes = new QPlainTextEdit(dialog->body());
    notes->setObjectName(QStringLiteral("cook-log-notes-field"));
    notes->setPlaceholderText(localized(t::notesHint));
    notes->setPlainText(entry.notes().value_or(QString()));
    // The field is between three and seven lines high, plus 16 pixels. With a line spacing of 20
    // that is 76 to 156 pixels.
    notes->setMinimumHeight(notes->fontMetrics().lineSpacing() * 3 + 16);
    notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 7 + 16);
    layout->addWidget(notes);
    dialog->setInitialFocus(notes);
    auto *counter = cookLogText(QString(), TextStyle::BodySmall, dialog->body());
    counter->setObjectName(QStringLiteral("cook-log-notes-counter"));
    counter->setAlignment(Qt::AlignRight);
    setTextTone(counter, TextTone::Variant);
    limitTextLength(notes, notesLimit);
    const auto count = [notes, counter] { counter->setText(textLengthCounter(notes->toPlainText(), notesLimit)); };
    // The counter is the context object, so the connection ends with it. The direct call after
    // this line is needed because the saved notes were put in before the connection existed, and
    // the counter would stay blank until the first edit.
    QObject::connect(notes, &QPlainTextEdit::textChanged, counter, count);
    count();
    layout->addWidget(counter);
    auto *failure = cookLogText(localized(t::notesNotSaved), TextStyle::BodyMedium, dialog->body());
    setTextTone(failure, TextTone::Error);
    // The line exists from the start and stays hidden until a save fails.
    failure->hide();
    layout->addWidget(failure);

    auto *actions = new QHBoxLayout();
    actions->addStretch(1);
    auto *cancel = new QPushButton(localized(t::cancel), dialog->body());
    cancel->setProperty("buttonStyle", QStringLiteral("text"));
    auto *save = new QPushButton(localized(t::saveToLog), dialog->body());
    save->setObjectName(QStringLiteral("cook-log-save-reflection"));
    save->setDefault(true); // Return outside the notes saves
    actions->addWidget(cancel);
    actions->addWidget(save);
    layout->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        // The coroutine captures nothing and gets all it needs as parameters. Parameters are
        // copied into the coroutine's frame, while captures live in the lambda object, which is
        // gone when the click handler returns and the save is still waiting. Turning a parameter
        // into a capture would leave the code after co_await reading destroyed memory.
        const auto saving = [](QPointer<ModalOverlay> shown, QPointer<CookLogDetailViewModel> model, QString text,
                               std::optional<int> chosen, QPushButton *saveButton, QPushButton *cancelButton,
                               QPlainTextEdit *field, QLabel *failed) -> QCoro::Task<> {
            if (!model) {
                co_return;
            }
            // The controls are locked before the request goes out, so no second save starts and
            // the text cannot change under way. A failure line from an earlier try is taken down
            // too.
            showButtonBusy(saveButton, true, QString());
            cancelButton->setEnabled(false);
            field->setEnabled(false);
            failed->hide();
            // The wait is tied to the dialog. The raw pointers to the buttons, the field and the
            // failure line are children of the dialog, so they may be used after this point just
            // because gone() is checked first.
            auto saving = co_await settle(shown, model->saveReflection(text, chosen));
            if (saving.gone()) {
                co_return;
            }
            // A true result means the save succeeded; accepting the dialog closes it and lets the
            // outer coroutine finish.
            if (saving.take()) {
                shown->accept();
                co_return;
            }
            // After a failed save everything is unlocked again with text and rating as they were,
            // so the cook can retry without retyping. The line is shown before it is announced.
            showButtonBusy(saveButton, false, localized(t::saveToLog));
            cancelButton->setEnabled(true);
            field->setEnabled(true);
            failed->show();
            announce(failed);
        };
        // The text and the rating are read here, at the press, and travel as values. The rating is
        // copied out of the shared draft, so the save works with what was chosen at this moment.
        detach(saving(dialog, viewModel, notes->toPlainText(), *rating, save, cancel, notes, failure),
               [](std::exception_ptr) {});
    });
    // Suspends until the dialog is done, which keeps the local editor object alive for as long as
    // the dialog is in use.
    co_await editor.open();
}

} // namespace

// Builds the fixed frame: the bar, the stack with its loading, message and content pages, and the
// notice for local data. The content column stays empty until an entry is ready. The view model is
// a child of the screen and exists before any widget that needs it.
CookLogDetailScreen::CookLogDetailScreen(const QString &logId, CookLogDetailDependencies dependencies, QWidget *parent)
    : QWidget(parent)
    , _viewModel(new CookLogDetailViewModel(std::move(dependencies), logId, this))
{
    setObjectName(QStringLiteral("cook-log-detail-screen"));
    ParchmentBackground::install(this, ParchmentBackground::planner);
    _viewModel->setObjectName(QStringLiteral("cook-log-detail-") + logId);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 12, 8);
    auto *back = new BackButton(routes::planner, bar);
    back->setObjectName(QStringLiteral("cook-log-back"));
    barRow->addWidget(back);
    _title = new QLabel(bar);
    _title->setObjectName(QStringLiteral("cook-log-title"));
    _title->setTextFormat(Qt::PlainText);
    // Ignoring the width hint keeps a long title from widening the window; the label takes the
    // room that is left, and showViewModel shortens the text to fit.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextStyle(_title, TextStyle::TitleLarge);
    barRow->addWidget(_title, 1);
    layout->addWidget(bar);

    _pages = new QStackedWidget(this);
    layout->addWidget(_pages, 1);
    // Saved data that cannot be used: its cause, in the place of the cook's page.
    auto *localData = new LocalDataNotice(_viewModel->localData(), this);
    layout->addWidget(localData, 1);
    localData->standInFor({_pages});
    _loading = new QWidget(_pages);
    (new QVBoxLayout(_loading))->addWidget(new CircularProgress(48, _loading), 0, Qt::AlignCenter);
    _pages->addWidget(_loading);
    _notFound = messagePage(QStringLiteral("cook-log-not-found"), localized(t::notFoundTitle),
                            localized(t::notFoundText), localized(t::notFoundButton));
    // Looking the button up without a name works because messagePage makes one QPushButton per
    // page. A second one there would need a lookup by name.
    connect(_notFound->findChild<QPushButton *>(), &QPushButton::clicked, this, &CookLogDetailScreen::goToPlanner);
    _error = messagePage(QStringLiteral("cook-log-error"), localized(t::completedCook), localized(t::errorText),
                         localized(t::retry));
    // Retry starts the same load as the constructor does; the result comes back through the
    // changed signal.
    connect(_error->findChild<QPushButton *>(), &QPushButton::clicked, this,
            [this] { detach(_viewModel->load(), [](std::exception_ptr) {}); });

    QScrollArea *scroll = makePageScrollArea(_pages, QStringLiteral("cook-log-content"));
    const CentredColumn centred = makeFramedColumn(scroll, maxContentWidth, 8, 32);
    scroll->setWidget(centred.page);
    _content = centred.column;
    _contentLayout = centred.layout;
    _contentLayout->setSpacing(16);
    // The content page has to be the last one added, since showViewModel selects it as count() -
    // 1. A page added after it would be shown in its place.
    _pages->addWidget(scroll);

    connect(_viewModel, &CookLogDetailViewModel::changed, this, &CookLogDetailScreen::showViewModel);
    // The order matters: connected first, so no change is missed, then the present state is drawn,
    // and then the load starts.
    showViewModel();
    detach(_viewModel->load(), [](std::exception_ptr) {});
}

CookLogDetailScreen::~CookLogDetailScreen()
{
    // Called while the view model still exists. As a child object it is deleted later, by the base
    // class destructor, after this body has run.
    _viewModel->dispose();
}

// Makes a page with an icon, a title, a line of text and one button, adds it to the stack and
// returns it for the caller to connect. The button's name is derived from the key:
// "cook-log-error" gives "cook-log-error-button".
QWidget *CookLogDetailScreen::messagePage(const QString &key, const QString &title, const QString &text,
                                          const QString &button)
{
    auto *page = new QWidget(_pages);
    page->setObjectName(key);
    auto *layout = new QVBoxLayout(page);
    // One part of stretch above and two below place the block above the middle: of 300 spare
    // pixels, 100 go on top and 200 underneath.
    layout->addStretch(1);
    layout->addWidget(new BrandNavigationIcon(QStringLiteral("planner"), true, 64, page), 0, Qt::AlignHCenter);
    auto *titleLabel = cookLogText(title, TextStyle::TitleLarge, page);
    titleLabel->setAlignment(Qt::AlignHCenter);
    layout->addWidget(titleLabel);
    auto *textLine = cookLogText(text, TextStyle::BodyMedium, page);
    textLine->setAlignment(Qt::AlignHCenter);
    layout->addWidget(textLine);
    auto *action = new QPushButton(button, page);
    action->setObjectName(key + QStringLiteral("-button"));
    layout->addWidget(action, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    _pages->addWidget(page);
    return page;
}

void CookLogDetailScreen::showViewModel()
{
    // The entry may be absent, for instance while loading; the bar then carries a general title.
    const auto &entry = _viewModel->entry();
    const QString title = entry ? entry->title().resolve(AppLocale(l10n().localeName())) : localized(t::completedCook);
    // A label that has not been laid out yet has a small default width, and shortening to that
    // would leave little of the title. The floor of 200 prevents this, while a label 640 wide uses
    // its 640. The full title goes into the accessible name.
    _title->setText(_title->fontMetrics().elidedText(title, Qt::ElideRight, std::max(200, _title->width())));
    _title->setAccessibleName(title);
    switch (_viewModel->state()) {
    case LoadState::Loading:
        // The states without content return early and leave any content built before untouched.
        _pages->setCurrentWidget(_loading);
        return;
    case LoadState::NotFound:
        _pages->setCurrentWidget(_notFound);
        return;
    case LoadState::Failed:
        _pages->setCurrentWidget(_error);
        return;
    case LoadState::Ready:
        break;
    }
    // Rebuilding comes first because it may replace the widgets that refreshContent sets. The last
    // page is the scroll area with the content.
    rebuildContent();
    refreshContent();
    _pages->setCurrentIndex(_pages->count() - 1);
}

// Rebuilt when the entry or its heat curves change; the photos and the busy
// flags only refresh their parts.
void CookLogDetailScreen::rebuildContent()
{
    // Requires an entry: showViewModel gets here in the Ready state alone, and the optional is
    // read without a check.
    const CookLogEntry &entry = *_viewModel->entry();
    // A summary of what the built widgets depend on. Log "a1" without notes, rated 4, with two
    // curves gives "a1|-|4|2", and a failure to load curves adds "!". Curves count by their
    // number, not by their points. Anything else on the page that can change while it is open must
    // be added here, or the page keeps showing the old value.
    const QString signature = entry.logId() + QLatin1Char('|') + entry.notes().value_or(QStringLiteral("-")) +
                              QLatin1Char('|') + QString::number(entry.rating().value_or(0)) + QLatin1Char('|') +
                              QString::number(_viewModel->archivedSeries().size()) +
                              (_viewModel->archivedSeriesFailure() ? QStringLiteral("!") : QString());
    if (signature == _builtFor) {
        return;
    }
    _builtFor = signature;
    // takeAt hands over the layout item alone, so the widget and the item are both deleted here;
    // for a stretch the widget is null, and deleting null does nothing. The member pointers to the
    // old gallery, delete button and failure lines are set again further down, and nothing in
    // between may use them.
    while (QLayoutItem *item = _contentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString title = entry.title().resolve(AppLocale(l10n().localeName()));

    // The header picture, darkened, with the planner mark and the title.
    auto *hero = new QWidget(_content);
    hero->setObjectName(QStringLiteral("cook-log-hero"));
    hero->setFixedHeight(heroHeight);
    auto *image = new RecipeMediaImage(RecipeMediaVariantKind::Hero, hero);
    image->setImageName(entry.imageAssetName().value_or(QString()));
    // Black at 140 of 255, about 55 %, so that the white title stands out against a bright
    // picture.
    image->setColorOverlay(QColor(0, 0, 0, 140), QPainter::CompositionMode_SourceOver);
    const qreal corner = appTheme().metrics.cardRadius;
    image->setCornerRadii(corner, corner, corner, corner);
    // Without a picture, the fallback paints a plain theme colour and lays the same black over it,
    // which gives the white title a similar ground.
    image->setFallback([](QPainter &painter, const QRectF &rect) {
        painter.fillRect(rect, appTheme().colors.primaryContainer);
        painter.fillRect(rect, QColor(0, 0, 0, 140));
    });
    auto *heroLayout = new QVBoxLayout(hero);
    heroLayout->setContentsMargins(0, 0, 0, 0);
    heroLayout->addWidget(image);
    // The layout is installed on the picture itself, so the mark and the title lie on top of it
    // instead of below.
    auto *overlay = new QHBoxLayout(image);
    overlay->setContentsMargins(20, 20, 20, 20);
    overlay->addWidget(new BrandNavigationIcon(QStringLiteral("planner"), true, 38, image), 0, Qt::AlignBottom);
    auto *heroTitle = cookLogText(title, TextStyle::HeadlineSmall, image);
    heroTitle->setStyleSheet(QStringLiteral("color: white; font-weight: 800;"));
    overlay->addWidget(heroTitle, 1, Qt::AlignBottom);
    _contentLayout->addWidget(hero);

    // When and how far.
    auto *times = new CardFrame(CardFrame::Variant::Filled, _content);
    times->setObjectName(QStringLiteral("cook-log-times"));
    times->setPadding(16);
    auto *timesLayout = new QVBoxLayout(times);
    // Splits the text from mediumDateTime at its newline: the first part is the date, the second
    // the time. The translated sentence can then place the two separately.
    const auto split = [](const QString &both) { return both.split(QLatin1Char('\n')); };
    const QStringList started = split(mediumDateTime(entry.startedAt()));
    const QStringList completed = split(mediumDateTime(entry.completedAt()));
    timesLayout->addWidget(cookLogText(localized(t::startedAt).arg(started[0], started[1]), TextStyle::BodyLarge, times));
    timesLayout->addWidget(
        cookLogText(localized(t::completedAt).arg(completed[0], completed[1]), TextStyle::BodyLarge, times));
    // The step index counts from zero, so index 4 in a log of 8 steps is shown as 5 of 8. The
    // count passed to localized is the number of steps, not the number reached.
    timesLayout->addWidget(cookLogText(localized(texts::kit::reachedSteps, entry.steps().size())
                                         .arg(entry.completedStepIndex() + 1)
                                         .arg(entry.steps().size()),
                                     TextStyle::BodyLarge, times));
    _contentLayout->addWidget(times);

    auto *snapshot = new CardFrame(CardFrame::Variant::Outlined, _content);
    snapshot->setPadding(16);
    (new QVBoxLayout(snapshot))->addWidget(cookLogText(localized(t::snapshotNote), TextStyle::BodyMedium, snapshot));
    _contentLayout->addWidget(snapshot);

    // The reflection.
    auto *reflection = new ReflectionCardFrame(_content);
    reflection->setObjectName(QStringLiteral("cook-log-reflection"));
    reflection->setPadding(16);
    auto *reflectionLayout = new QVBoxLayout(reflection);
    reflectionLayout->setSpacing(8);
    reflectionLayout->addWidget(cookLogText(localized(t::reflectionTitle), TextStyle::TitleMedium, reflection));
    reflectionLayout->addWidget(cookLogText(localized(t::reflectionText), TextStyle::BodyMedium, reflection));
    // These flames get an empty callback, so a tap on them records nothing; the rating is changed
    // in the editor. An unrated cook gets a line of text in place of empty flames.
    if (entry.rating()) {
        reflectionLayout->addWidget(new CookRatingFlames(entry.rating(), ratingLabel, {}, 30, reflection));
        auto *caption = cookLogText(ratingLabel(*entry.rating()), TextStyle::LabelLarge, reflection);
        caption->setObjectName(QStringLiteral("cook-log-rating-caption"));
        reflectionLayout->addWidget(caption);
    } else {
        auto *unrated = cookLogText(localized(t::notRated), TextStyle::BodyMedium, reflection);
        unrated->setObjectName(QStringLiteral("cook-log-not-rated"));
        reflectionLayout->addWidget(unrated);
    }
    auto *notes = cookLogText(entry.notes().value_or(localized(t::noNote)), TextStyle::BodyLarge, reflection);
    notes->setObjectName(QStringLiteral("cook-log-notes"));
    if (!entry.notes()) {
        setTextTone(notes, TextTone::Variant);
    }
    reflectionLayout->addWidget(notes);
    auto *edit = new QPushButton(localized(t::editNotes), reflection);
    edit->setObjectName(QStringLiteral("cook-log-edit-reflection"));
    edit->setProperty("buttonStyle", QStringLiteral("outlined"));
    connect(edit, &QPushButton::clicked, this, &CookLogDetailScreen::editReflection);
    reflectionLayout->addWidget(edit, 0, Qt::AlignLeft);
    // Made for each build whether or not a save failed. refreshContent, which runs straight after
    // the rebuild, decides if it is seen.
    _reflectionFailed = cookLogText(localized(t::notesNotSaved), TextStyle::BodyMedium, reflection);
    setTextTone(_reflectionFailed, TextTone::Error);
    reflectionLayout->addWidget(_reflectionFailed);
    _contentLayout->addWidget(reflection);

    // The heat curves, when there are any or they failed.
    const std::optional<Failure> seriesFailure = _viewModel->archivedSeriesFailure();
    // A failure brings up the card even without a curve, so that missing curves are explained. If
    // there are curves as well as a failure, the message stands above them.
    if (!_viewModel->archivedSeries().empty() || seriesFailure) {
        auto *curves = new CardFrame(CardFrame::Variant::Outlined, _content);
        curves->setObjectName(QStringLiteral("cook-log-probe-history"));
        curves->setPadding(16);
        auto *curvesLayout = new QVBoxLayout(curves);
        curvesLayout->addWidget(cookLogText(localized(t::heatCurvesTitle), TextStyle::TitleMedium, curves));
        curvesLayout->addWidget(cookLogText(localized(t::heatCurvesText), TextStyle::BodyMedium, curves));
        if (seriesFailure) {
            auto *failed = cookLogText(localized(t::heatCurvesFailed), TextStyle::BodyMedium, curves);
            setTextTone(failed, TextTone::Error);
            curvesLayout->addWidget(failed);
        }
        int position = 0;
        for (const TemperatureProbeHistorySeries &series : _viewModel->archivedSeries()) {
            // A series without points gets no card and uses up no number: with the second of three
            // series empty, the cards end in 0 and 1.
            if (series.points().empty()) {
                continue;
            }
            // Two kinds have their own names; any other kind falls through to the general one.
            const Tr &channel = series.kind() == TemperatureProbeReadingKind::FoodCore ? t::channelFoodCore
                                : series.kind() == TemperatureProbeReadingKind::Ambient ? t::channelAmbient
                                                                                        : t::channelOther;
            auto *card = new ProbeHistoryCard(QStringLiteral("cook-log-probe-history-") + QString::number(position++),
                                              curves);
            card->setTitle(series.providerId() + QStringLiteral(" · ") + localized(channel));
            card->setFootnote(localized(t::heatCurveCaption));
            card->setPoints(series.points());
            curvesLayout->addWidget(card);
        }
        _contentLayout->addWidget(curves);
    }

    // The gallery gets the view model itself. Photos are not part of the signature, so their
    // changes reach it through refresh() in refreshContent.
    _gallery = new CookPhotoGalleryCard(_viewModel, _content);
    _contentLayout->addWidget(_gallery);

    _contentLayout->addWidget(cookLogText(localized(t::preservedSteps), TextStyle::TitleMedium, _content));
    for (int i = 0; i < entry.steps().size(); ++i) {
        auto *step = new CardFrame(CardFrame::Variant::Outlined, _content);
        step->setPadding(12);
        auto *row = new QHBoxLayout(step);
        auto *number = cookLogText(QString::number(i + 1), TextStyle::LabelLarge, step);
        number->setFixedSize(32, 32);
        number->setAlignment(Qt::AlignCenter);
        // A radius of 16 is half of the fixed 32 pixels and makes the number's background a
        // circle. The colours are fixed into the style sheet when the page is built.
        number->setStyleSheet(QStringLiteral("border-radius: 16px; background: %1; color: %2;")
                                  .arg(appTheme().colors.primary.name(), appTheme().colors.onPrimary.name()));
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(cookLogText(entry.steps()[i], TextStyle::BodyLarge, step), 1);
        _contentLayout->addWidget(step);
    }

    auto *open = new QPushButton(localized(t::openRecipe), _content);
    open->setObjectName(QStringLiteral("cook-log-open-recipe"));
    // The entry is asked for again at the press. The reference held by this function belongs to
    // the time of building and must not be captured, since the view model can change its entry
    // later.
    connect(open, &QPushButton::clicked, this, [this] {
        if (Router *router = Router::of(this); router && _viewModel->entry()) {
            router->push(recipeDetailLocation(_viewModel->entry()->recipeId()));
        }
    });
    _contentLayout->addWidget(open);
    _delete = new QPushButton(localized(t::deleteEntry), _content);
    _delete->setObjectName(QStringLiteral("cook-log-delete"));
    _delete->setProperty("buttonStyle", QStringLiteral("outlined"));
    connect(_delete, &QPushButton::clicked, this, &CookLogDetailScreen::confirmDelete);
    _contentLayout->addWidget(_delete);
    _deleteFailed = cookLogText(localized(t::deleteFailed), TextStyle::BodyMedium, _content);
    setTextTone(_deleteFailed, TextTone::Error);
    _contentLayout->addWidget(_deleteFailed);
    // Takes up the spare height, so a short log stays at the top of the page.
    _contentLayout->addStretch(1);
}

// Brings the flag-dependent parts up to date without rebuilding, so it can run on each change. The
// null checks cover parts that have not been built.
void CookLogDetailScreen::refreshContent()
{
    if (_gallery) {
        _gallery->refresh();
    }
    if (_delete) {
        showButtonBusy(_delete, _viewModel->isDeleting(), localized(t::deleteEntry));
    }
    const bool deleteFailed = _viewModel->deleteFailure().has_value();
    if (_deleteFailed) {
        _deleteFailed->setVisible(deleteFailed);
    }
    if (_reflectionFailed) {
        // Shown but not announced here, because the editor announces its own failure line while it
        // is open.
        _reflectionFailed->setVisible(_viewModel->reflectionSaveFailure().has_value());
    }
    // Announces just the step from "no failure" to "failure". Other changes arriving while the
    // failure stands do not repeat it, and once the failure is cleared the next one is announced
    // again. The label has been made visible above by this point.
    if (deleteFailed && !_deleteFailedShown) {
        announce(_deleteFailed);
    }
    _deleteFailedShown = deleteFailed;
}

// Used by the "not found" page and after a deletion. Without a router around the screen it does
// nothing.
void CookLogDetailScreen::goToPlanner()
{
    if (Router *router = Router::of(this)) {
        router->go(routes::planner);
    }
}

// Both arguments become guarded pointers, so the editor's coroutine does not keep the screen or
// the view model alive.
void CookLogDetailScreen::editReflection()
{
    detach(runReflectionEditor(this, _viewModel), [](std::exception_ptr) {});
}

void CookLogDetailScreen::confirmDelete()
{
    // Captures nothing and takes the screen as a guarded parameter, for the same reason as the
    // save handler: the lambda object is gone as soon as confirmDelete returns, while the
    // parameter lives in the coroutine's frame.
    const auto run = [](QPointer<CookLogDetailScreen> self) -> QCoro::Task<> {
        auto asking = co_await settle(
            self, confirmCookLogDeletion(self.data(), localized(t::confirmDeleteTitle), localized(t::confirmDeleteText),
                                         localized(t::deletePermanently), QStringLiteral("cook-log-confirm-delete")));
        // gone() is asked first; if the screen was closed while the question stood open, the
        // answer no longer matters. A "no" ends it here with nothing deleted.
        if (asking.gone() || !asking.take()) {
            co_return;
        }
        // Using self directly is allowed because the check above has just shown that the screen
        // exists, with no wait in between. The button's busy state and the failure line are not
        // handled here: they follow from the view model's flags through refreshContent.
        auto deleting = co_await settle(self, self->_viewModel->deleteEntry());
        if (deleting.gone() || !deleting.take()) {
            co_return;
        }
        // Reached after a successful deletion alone, when this page has no entry left to show.
        // After a failure the screen stays, and the cook can try again.
        self->goToPlanner();
    };
    detach(run(this), [](std::exception_ptr) {});
}
