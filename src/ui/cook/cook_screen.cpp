/*
 * Shows the running cook on one page and keeps it in step with two models: the session view model
 * decides between the loading, empty, error and active views, and the probe monitor feeds the
 * probe cards. Controls start detached coroutines on these models, whose `changed` signals lead
 * back to refresh() and refreshProbes(), which write the new state into widgets already there. The
 * active view is built on first need, so code that can run earlier tests `_active`, `_header` or
 * `_coach`. Two sticky panes may cover the view's edges, and the scrolling code reckons with their
 * pinned extents.
 */
#include "ui/cook/cook_screen.h"

#include "core/async.h"
#include "core/settle.h"
#include "l10n/app_localizations.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/cook/cook_texts.h"
#include "ui/cook/view_models/probe_monitor.h"
#include "ui/cook/widgets/cook_dialogs.h"
#include "ui/cook/widgets/cook_widget_parts.h"
#include "ui/cook/widgets/probe_discovery_panel.h"
#include "ui/cook/widgets/probe_section.h"
#include "ui/cook/widgets/sticky_pane.h"
#include "ui/cook/widgets/timer_widgets.h"
#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/local_data_notice.h"
#include "ui/core/widgets/page_box_layout.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/centred_column.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/focus_landing.h"
#include "ui/core/widgets/divider.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/clamped_label.h"
#include "ui/core/widgets/recipe_guidance_mark.h"
#include "ui/core/widgets/state_message.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace t = texts::cook;

namespace {

constexpr int maxContentWidth = 900;
constexpr int messageWidth = 520;
constexpr int headerBaseHeight = 220;
constexpr int headerScaleStep = 100;
constexpr int coachMarkSize = 46;
constexpr int comingNextLines = 3;
constexpr int navigationPadding = 12;
constexpr int stepRevealMargin = 16;
const QString backgroundPicture = QStringLiteral(":/assets/visual/parchment-embers-background-v1.webp");

AppLocale interfaceLocale()
{
    return AppLocale(l10n().localeName());
}

QString quietWindowText(const RecipeCoachWindow &window)
{
    // Equal bounds read as one figure: 20 and 20 give the single form with 20, while 20 and 30
    // give the range form, whose two places are filled in turn, shortest first.
    return window.minimumMinutes == window.maximumMinutes
               ? localized(t::quietWindowOne).arg(window.minimumMinutes)
               : localized(t::quietWindowRange).arg(window.minimumMinutes).arg(window.maximumMinutes);
}

// The add-timer dialog as a coach tip's hands-off window fills it.
AddTimerRequest coachTimerRequest(const RecipeCoachTip &tip)
{
    // The tip must have a hands-off window, as it is read without a test; the screen's
    // prepareTimer callback checks this before calling.
    const RecipeCoachWindow window = *tip.quietWindow;
    AddTimerRequest request;
    request.label = localized(t::coachTimerLabel).arg(coachTipKindLabel(tip.kind));
    // The dialog starts with the shortest time of the window: for 20 to 30 minutes it offers 20,
    // and the help text names both bounds.
    request.minutes = window.minimumMinutes;
    request.helpText = window.minimumMinutes == window.maximumMinutes
                           ? localizedCount(t::coachTimerHelpOne, window.minimumMinutes)
                           : localized(t::coachTimerHelpRange).arg(window.minimumMinutes).arg(window.maximumMinutes);
    return request;
}

QCoro::Task<> askForTimer(QWidget *screen, AddTimerRequest request, std::function<void(const TimerDraft &)> apply)
{
    // `apply` runs only when the screen is still there and the dialog gave a draft, so the
    // callback may hold a plain pointer to the screen.
    auto asked = co_await settle(screen, AddTimerDialog::ask(screen, std::move(request)));
    if (asked.gone()) {
        co_return;
    }
    if (const std::optional<TimerDraft> draft = asked.take()) {
        apply(*draft);
    }
}

// Asks `texts`; runs `action` on the screen's view model only when confirmed
// while the screen is still there.
QCoro::Task<> confirmThen(QWidget *screen, CookSessionViewModel *viewModel, ConfirmationTexts texts,
                          QCoro::Task<> (CookSessionViewModel::*action)())
{
    // The view model is a child of the screen, so its plain pointer is good only while the screen
    // lives: gone() is tested first, and only then is the answer read and the action called.
    auto confirmed = co_await settle(screen, confirmInOverlay(screen, std::move(texts), 480));
    if (confirmed.gone() || !confirmed.take()) {
        co_return;
    }
    auto running = (viewModel->*action)();
    co_await std::move(running);
}

// The surface with the parchment laid over it faintly, cropped to cover
// `size`; the surface alone while the picture is not decoded yet.
QPixmap parchmentBackdrop(const QImage &parchment, const QSize &size, qreal dpr, const AppTheme &theme)
{
    // Made in device pixels and then told its ratio, so an 800 by 600 page at 1.5 gets 1200 by 900
    // pixels but is still drawn at 800 by 600. paintEvent() works out the same size to decide
    // whether its cached pixmap still fits.
    QPixmap backdrop((QSizeF(size) * dpr).toSize());
    backdrop.setDevicePixelRatio(dpr);
    backdrop.fill(theme.colors.surface);
    // Also keeps the scale below away from a division by zero, for a picture or a page without
    // width or height.
    if (parchment.isNull() || size.isEmpty()) {
        return backdrop;
    }
    // The larger ratio makes the picture fill both directions, and the surplus is cut evenly on
    // both sides. For a 1024 by 1024 picture and a 1200 by 800 page the scale is about 1.17; the
    // part used is 1024 wide and about 683 high, starting about 171 from the top.
    const qreal cover = std::max(size.width() / qreal(parchment.width()), size.height() / qreal(parchment.height()));
    const QSizeF shown(size.width() / cover, size.height() / cover);
    const QRectF source(QPointF((parchment.width() - shown.width()) / 2, (parchment.height() - shown.height()) / 2),
                        shown);
    QPainter painter(&backdrop);
    painter.setOpacity(theme.isDark() ? 0.07 : 0.16);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), parchment, source);
    return backdrop;
}

} // namespace

// The recipe's picture, darkened, with the cook mark and the title at its
// lower left; the primary-to-tertiary gradient stands in for a missing one.
class CookHeader : public QWidget
{
public:
    explicit CookHeader(QWidget *parent)
        : QWidget(parent)
        , _image(new RecipeMediaImage(RecipeMediaVariantKind::Hero, this))
    {
        setObjectName(QStringLiteral("cook-header"));
        _image->setColorOverlay(QColor(0, 0, 0, 128), QPainter::CompositionMode_SourceOver);
        _image->setFallback([](QPainter &painter, const QRectF &rect) {
            const ColorScheme &colors = appTheme().colors;
            QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
            gradient.setColorAt(0, colors.primaryContainer);
            gradient.setColorAt(1, colors.tertiaryContainer);
            painter.fillRect(rect, gradient);
            // The same half-black as the overlay on a real picture (128 of 255), so the white
            // title stands out against the gradient too.
            painter.fillRect(rect, QColor(0, 0, 0, 128));
        });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(_image);
        // This layout sits on the image widget itself, so the mark and title lie over the picture;
        // the stretch above them pushes them to the bottom.
        auto *overlay = new QVBoxLayout(_image);
        overlay->setContentsMargins(24, 24, 24, 24);
        overlay->setSpacing(8);
        overlay->addStretch(1);
        overlay->addWidget(new BrandNavigationIcon(QStringLiteral("cook"), true, 38, _image), 0, Qt::AlignLeft);
        _title = cookText(TextStyle::HeadlineMedium, _image);
        _title->setObjectName(QStringLiteral("cook-title"));
        _title->setStyleSheet(QStringLiteral("color: white; font-weight: 800;"));
        overlay->addWidget(_title);
    }

    void setCook(const QString &title, const QString &imageName)
    {
        // Called on each refresh of the active cook, mostly with the same values; the comparisons
        // avoid setting the text or loading the picture again for nothing.
        if (_title->text() != title) {
            _title->setText(title);
        }
        if (_image->imageName() != imageName) {
            _image->setImageName(imageName);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), 28, 28);
        // The mask clips the child image as well, which painting round corners on this widget
        // could not do. It is made for one size, hence again on each resize.
        setMask(QRegion(rounded.toFillPolygon().toPolygon()));
        QWidget::resizeEvent(event);
    }

private:
    RecipeMediaImage *_image;
    QLabel *_title = nullptr;
};

// "For this step": the current step's visible tips, each with its mark, kind,
// text, hands-off window and actions, then the hidden tips' line with
// "Restore hidden tips". The rows are made again only when the step's tips
// or the language change.
class CookCoachSection : public QFrame
{
public:
    // The buttons call these without testing them, so the owner must set every one before the
    // section is made; calling an empty std::function throws.
    struct Actions
    {
        std::function<void(const RecipeCoachTip &)> prepareTimer;
        std::function<void(const QString &)> hide;
        std::function<void()> restore;
    };

    CookCoachSection(Actions actions, QWidget *parent) : QFrame(parent), _actions(std::move(actions))
    {
        setObjectName(QStringLiteral("cook-coach-section"));
        setProperty("cardStyle", QStringLiteral("filled"));
        _layout = new QVBoxLayout(this);
        _layout->setContentsMargins(20, 18, 20, 18);
        _layout->setSpacing(14);
    }

    void setState(const QList<RecipeCoachTip> &tips, int hiddenCount, const ActiveCookSession &session, bool busy)
    {
        // Step, number of hidden tips, language and the ids of the visible tips, in order: step 2
        // with one hidden tip and tips a and b gives "2", "1", the locale name, "a", "b". Tip
        // texts are not compared, so a changed text under the same id does not rebuild the rows.
        QStringList signature{QString::number(session.currentStepIndex()), QString::number(hiddenCount),
                              l10n().localeName()};
        for (const RecipeCoachTip &tip : tips) {
            signature << tip.id;
        }
        if (signature != _signature) {
            _signature = signature;
            rebuild(tips, hiddenCount);
        }
        // Being busy is kept out of the signature, so it only switches the buttons on or off; the
        // rows, and with them the focus and scroll position, are not thrown away for it.
        for (QPushButton *button : std::as_const(_buttons)) {
            button->setEnabled(!busy);
        }
    }

    // A real signature has at least three entries, so an empty one matches none and the next
    // setState() makes the rows again.
    void forget() { _signature.clear(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &colors = appTheme().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.setBrush(colors.surfaceContainerLow);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    }

private:
    void rebuild(const QList<RecipeCoachTip> &tips, int hiddenCount)
    {
        // takeAt() hands over the layout item but not its widget, so both are released here. The
        // widgets go later because the rebuild can follow from a click on one of their own
        // buttons, whose signal may still be running.
        while (QLayoutItem *item = _layout->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->deleteLater();
            }
            delete item;
        }
        // These pointers belong to the rows just given up; setState() walks the list right after a
        // rebuild and must find the new buttons only.
        _buttons.clear();

        auto *label = cookText(TextStyle::LabelLarge, this, localized(t::coachSection).toUpper());
        setTextTone(label, TextTone::Primary);
        _layout->addWidget(label);
        const AppLocale locale = interfaceLocale();
        for (const RecipeCoachTip &tip : tips) {
            _layout->addWidget(makeRow(tip, locale));
        }
        if (hiddenCount > 0) {
            // The line divides visible tips from the hidden count; with every tip hidden there is
            // nothing above to divide.
            if (!tips.isEmpty()) {
                _layout->addWidget(new Divider(Qt::Horizontal, this));
            }
            auto *summary = cookText(TextStyle::BodyMedium, this, localized(t::hiddenTips).arg(hiddenCount));
            summary->setObjectName(QStringLiteral("cook-coach-hidden-summary"));
            _layout->addWidget(summary);
            // Runs only when the rows are made again, so ordinary refreshes do not repeat the
            // announcement.
            announce(summary);
            QPushButton *restore = cookButton(QStringLiteral("cook-coach-restore"), QStringLiteral("text"), this);
            restore->setText(localized(t::restoreTips));
            connect(restore, &QPushButton::clicked, this, [this] { _actions.restore(); });
            _buttons << restore;
            _layout->addWidget(restore, 0, Qt::AlignLeft);
        }
    }

    QWidget *makeRow(const RecipeCoachTip &tip, const AppLocale &locale)
    {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("cook-coach-tip-") + tip.id);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(14);
        const QString kind = coachTipKindLabel(tip.kind);
        layout->addWidget(new RecipeGuidanceMark(std::nullopt, tip.kind, kind, coachMarkSize, row), 0, Qt::AlignTop);
        auto *column = new QVBoxLayout();
        column->setSpacing(4);
        auto *kindLabel = cookText(TextStyle::TitleSmall, row, kind);
        QFont bold = kindLabel->font();
        bold.setBold(true);
        kindLabel->setFont(bold);
        column->addWidget(kindLabel);
        column->addWidget(cookText(TextStyle::BodyLarge, row, tip.body.resolve(locale)));
        auto *buttons = new QHBoxLayout();
        buttons->setSpacing(8);
        // A tip without a hands-off window gets no timer button, which is why the timer request
        // can count on the window being there.
        if (tip.quietWindow) {
            auto *window = cookText(TextStyle::LabelLarge, row, quietWindowText(*tip.quietWindow));
            setTextTone(window, TextTone::Variant);
            column->addWidget(window);
            QPushButton *timer = cookButton(QStringLiteral("cook-coach-timer-") + tip.id, QStringLiteral("tonal"), row);
            timer->setText(localized(t::setManualTimer));
            // The tip is copied into the slot: the reference points into a list that may be gone
            // long before the button is pressed.
            connect(timer, &QPushButton::clicked, this, [this, tip] { _actions.prepareTimer(tip); });
            _buttons << timer;
            buttons->addWidget(timer);
        }
        // Safety tips offer no way to hide them; the rule is kept here, by leaving out the button.
        if (tip.kind != RecipeCoachTipKind::Safety) {
            QPushButton *hide = cookButton(QStringLiteral("cook-coach-hide-") + tip.id, QStringLiteral("text"), row);
            hide->setText(localized(t::hideTip));
            connect(hide, &QPushButton::clicked, this, [this, id = tip.id] { _actions.hide(id); });
            _buttons << hide;
            buttons->addWidget(hide);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
        layout->addLayout(column, 1);
        return row;
    }

    Actions _actions;
    QVBoxLayout *_layout = nullptr;
    QStringList _signature;
    QList<QPushButton *> _buttons;
};

CookScreen::CookScreen(CookSessionDependencies dependencies, AppLocale locale, QWidget *parent)
    : QWidget(parent)
{
    std::shared_ptr<LocalDataStatus> localData = std::move(dependencies.localData);
    // The monitor comes first for two reasons: the view model is handed a reference to it, and
    // both use the sessions and the clock. The monitor is given copies here and the view model
    // takes the originals by move below; the other way round the monitor would receive null
    // pointers.
    _probeMonitor = new ProbeMonitor({dependencies.probes, dependencies.probeAlerts, dependencies.probeHistory,
                                      dependencies.sessions, dependencies.clock},
                                     locale, this);
    _probeMonitor->setObjectName(QStringLiteral("cook-probe-monitor"));
    _viewModel = new CookSessionViewModel({std::move(dependencies.sessions), std::move(dependencies.recipes),
                                           std::move(dependencies.timers), std::move(dependencies.timerNotifications),
                                           std::move(dependencies.clock)},
                                          *_probeMonitor, std::move(locale), this);
    _viewModel->setObjectName(QStringLiteral("cook-view-model"));
    setObjectName(QStringLiteral("cook-screen"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _views = new QStackedWidget(this);
    layout->addWidget(_views);
    // Saved data that cannot be used: its cause, in the place of the cook.
    auto *localDataNotice = new LocalDataNotice(std::move(localData), this);
    layout->addWidget(localDataNotice);
    localDataNotice->standInFor({_views});

    _loading = new QWidget(_views);
    _loading->setObjectName(QStringLiteral("cook-loading"));
    auto *loadingLayout = new QVBoxLayout(_loading);
    auto *spinner = new CircularProgress(48, _loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    _views->addWidget(_loading);

    _empty = makeMessage(StateMessage::Kind::Empty, QStringLiteral("cook-empty"));
    connect(_empty, &StateMessage::actionTriggered, this, [this] {
        if (Router *router = Router::of(this)) {
            router->go(routes::discover);
        }
    });

    // The error and the active cook's view are made when they first show:
    // most visits find neither, and the active view's parts are many.

    connect(_viewModel, &CookSessionViewModel::changed, this, &CookScreen::refresh);
    connect(_probeMonitor, &ProbeMonitor::changed, this, [this] {
        // A reading that grows the probes' card above the control in focus
        // ("Record manually") leaves that control where it was on the screen,
        // and one the keyboard reached stays clear of the parts held at the
        // edges; the page stays wherever the person has scrolled it otherwise.
        const QPointer<QWidget> focused(QApplication::focusWidget());
        const std::optional<int> before = topInView(focused);
        // False means no active cook is shown, so there is nothing to lay out or scroll, and
        // `_active` may still be null.
        if (refreshProbes()) {
            layOutNow(); // placed at once, as the cook's own changes are
            const std::optional<int> after = topInView(focused);
            if (before && after && *after != *before) {
                // Scrolls by as much as the control moved: one that stood at 300 and now stands at
                // 340 needs 40 more, which brings it back to 300. Both places must be known, so a
                // control outside the page scrolls nothing.
                QScrollBar *bar = _active->verticalScrollBar();
                bar->setValue(bar->value() + *after - *before);
            }
            if (keyboard_focus::showsKeyboardFocus(focused)) {
                keepClearOfPanes(focused);
            }
        }
    });
    // A control reached with Tab shows clear of the parts held at the edges;
    // one pressed with the mouse stays under the pointer, and so does a part
    // the focus lands on after a removal (no stop of Tab) and the control a
    // dialog closed with the mouse gives the focus back to (a coach tip's
    // "Set manual timer" once its timer is added).
    _focusFollower = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Beyond the mouse, this leaves out focus that went nowhere, parts Tab does not stop at,
        // and controls outside the scrolled page, such as those of dialogs. `_active` may be null,
        // as the signal comes from the whole application, also before any cook has shown.
        if (QGuiApplication::mouseButtons() != Qt::NoButton || !now || !(now->focusPolicy() & Qt::TabFocus)
            || !_active || !_active->widget() || !_active->widget()->isAncestorOf(now)) {
            return;
        }
        // The call below waits in the event queue, and the control may be deleted before it runs;
        // a plain pointer would then dangle.
        QPointer<QWidget> focused(now);
        QMetaObject::invokeMethod(
            this,
            [this, focused] {
                if (!keyboard_focus::showsKeyboardFocus(focused)) {
                    return;
                }
                // Clear of the parts as they stand once the page has settled.
                layOutNow();
                // keepClearOfPanes() reads how far the panes are pinned, so they are placed from
                // the new layout before it is asked.
                _interventionPane->place();
                _navigationPane->place();
                keepClearOfPanes(focused);
            },
            Qt::QueuedConnection);
    });
    // Shows the state the view model starts with, so the page has a view at once; what the load
    // then brings arrives through `changed`.
    refresh();
    reload();
}

CookScreen::~CookScreen()
{
    // Destroying the child widgets can move the focus and so emit focusChanged. QObject would drop
    // the connection only in its own destructor, after this class's part is gone, and the slot
    // would then use a screen half taken down.
    disconnect(_focusFollower);
    // The view model was given a reference to the monitor, so it is disposed while the monitor is
    // still working.
    _viewModel->dispose();
    _probeMonitor->dispose();
}

std::optional<int> CookScreen::topInView(const QWidget *control) const
{
    // No place is given for a control outside the scrolled page, or before the active view exists,
    // which callers take as "do not scroll".
    if (!control || !_active || !_active->widget() || !_active->widget()->isAncestorOf(control)) {
        return std::nullopt;
    }
    // Measured from the top of the visible part, so a control scrolled out above has a negative
    // value.
    return control->mapTo(_active->viewport(), QPoint(0, 0)).y();
}

void CookScreen::keepClearOfPanes(QWidget *focused)
{
    if (!focused || !_active || !_active->widget() || !_active->widget()->isAncestorOf(focused)) {
        return;
    }
    QWidget *viewport = _active->viewport();
    const QRect rect(focused->mapTo(viewport, QPoint(0, 0)), focused->size());
    // The free strip runs between the pinned panes. In a view 600 high with 72 pinned at the
    // bottom it ends at 528.
    const int top = _interventionPane->pinnedExtent();
    const int bottom = viewport->height() - _navigationPane->pinnedExtent();
    QScrollBar *bar = _active->verticalScrollBar();
    // With that limit of 528, a control ending at 560 scrolls the page by 560 - 528 + 16 = 48, so
    // it ends 16 px clear of the pane. The bottom is tested first, so a control too tall for the
    // strip is aligned by its lower edge.
    if (rect.bottom() > bottom) {
        bar->setValue(bar->value() + rect.bottom() - bottom + stepRevealMargin);
    } else if (rect.top() < top) {
        // The same upwards: with 100 pinned at the top, a control starting at 80 scrolls back by
        // 20 + 16 and then starts at 116. The scroll bar keeps the value within its range at the
        // ends of the page.
        bar->setValue(bar->value() - (top - rect.top()) - stepRevealMargin);
    }
}

QWidget *CookScreen::buildActiveCook()
{
    auto *container = new QWidget(_views);
    container->setObjectName(QStringLiteral("cook-active"));
    const PageScaffold scaffold =
        makeFramedPageScaffold(container, QStringLiteral("cook-active-scroll"), maxContentWidth, pageTopMargin, 32);
    _active = scaffold.scroll;
    QWidget *column = scaffold.column;
    QVBoxLayout *layout = scaffold.layout;
    layout->setSpacing(16);

    _header = new CookHeader(column);
    // The height follows the text scale kept in `_textScale`, which may have been set before this
    // header existed.
    _header->setFixedHeight(headerHeight());
    layout->addWidget(_header);

    _progress = new QProgressBar(column);
    _progress->setObjectName(QStringLiteral("cook-progress"));
    _progress->setTextVisible(false);
    _progress->setFixedHeight(8);
    layout->addWidget(_progress);
    _stepLine = cookText(TextStyle::LabelLarge, column);
    _stepLine->setObjectName(QStringLiteral("cook-step-line"));
    _stepLine->setAlignment(Qt::AlignRight);
    layout->addWidget(_stepLine);

    _intervention = new NextInterventionCard(column);
    connect(_intervention, &NextInterventionCard::repeatRequested, this,
            [this](const QString &timerId, std::chrono::milliseconds delay) {
                detach(_viewModel->snoozeDueTimer(timerId, delay));
            });
    connect(_intervention, &NextInterventionCard::snoozeRequested, this,
            [this](const QString &timerId) { detach(_viewModel->snoozeDueTimer(timerId)); });
    // Acknowledging a due timer removes it, by the same call as the remove button in the timer
    // list.
    connect(_intervention, &NextInterventionCard::acknowledgeRequested, this,
            [this](const QString &timerId) { detach(_viewModel->removeTimer(timerId)); });
    // A due timer stays at the top of the view wherever the person is on the
    // page; an upcoming one keeps its place.
    _interventionPane = new StickyPane(StickyPane::Edge::Top, _active, _intervention);
    // The page's layout gets the pane's placeholder instead of the card, which the pane holds;
    // adding the card itself would bind it to its place in the scrolled column.
    layout->addWidget(_interventionPane->placeholder());

    auto *stepCard = new CardFrame(CardFrame::Variant::Elevated, column);
    _stepCard = stepCard;
    stepCard->setObjectName(QStringLiteral("cook-step-card"));
    auto *stepLayout = new QVBoxLayout(stepCard);
    stepLayout->setSpacing(10);
    _doThisNow = cookText(TextStyle::LabelLarge, stepCard);
    setTextTone(_doThisNow, TextTone::Primary);
    stepLayout->addWidget(_doThisNow);
    _currentStep = cookText(TextStyle::HeadlineSmall, stepCard);
    _currentStep->setObjectName(QStringLiteral("cook-current-step"));
    _currentStep->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    stepLayout->addWidget(_currentStep);
    layout->addWidget(stepCard);

    CookCoachSection::Actions coachActions;
    coachActions.prepareTimer = [this](const RecipeCoachTip &tip) {
        // coachTimerRequest() reads the window without a test, so this check must stay in front of
        // it.
        if (tip.quietWindow) {
            askTimer(coachTimerRequest(tip));
        }
    };
    coachActions.hide = [this](const QString &tipId) { detach(_viewModel->dismissCoachTip(tipId)); };
    coachActions.restore = [this] { detach(_viewModel->restoreCurrentCoachTips()); };
    _coach = new CookCoachSection(std::move(coachActions), column);
    layout->addWidget(_coach);

    auto *comingNext = new CardFrame(CardFrame::Variant::Outlined, column);
    comingNext->setObjectName(QStringLiteral("cook-coming-next"));
    auto *comingLayout = new QVBoxLayout(comingNext);
    comingLayout->setSpacing(6);
    _comingNextTitle = cookText(TextStyle::LabelLarge, comingNext);
    setTextTone(_comingNextTitle, TextTone::Variant);
    comingLayout->addWidget(_comingNextTitle);
    auto *comingText = new ClampedLabel(comingNextLines, comingNext);
    setTextStyle(comingText, TextStyle::BodyLarge);
    comingText->setObjectName(QStringLiteral("cook-coming-next-step"));
    _comingNext = comingText;
    comingLayout->addWidget(comingText);
    _comingNextCard = comingNext;
    layout->addWidget(comingNext);

    _timers = new TimerSection(column);
    // Timers drafted here, in the probe section and from a coach tip all end in addTimer(), so
    // they reach the view model in one form.
    connect(_timers, &TimerSection::timerDrafted, this, &CookScreen::addTimer);
    connect(_timers, &TimerSection::removeRequested, this,
            [this](const QString &timerId) { detach(_viewModel->removeTimer(timerId)); });
    layout->addWidget(_timers);

    _probes = new ProbeSection(column);
    connect(_probes, &ProbeSection::manualReadingEntered, this,
            [this](double celsius) { detach(_probeMonitor->recordManualCoreTemperature(celsius)); });
    connect(_probes, &ProbeSection::targetEntered, this, [this](const QString &key, double celsius) {
        // The signal carries only a key, and the channel is looked up when it arrives; if the
        // monitor has none under that key by then, the entry is dropped.
        if (const auto channel = _probeMonitor->channel(key)) {
            detach(_probeMonitor->setProbeTarget(*channel, celsius));
        }
    });
    connect(_probes, &ProbeSection::targetCleared, this, [this](const QString &key) {
        if (const auto channel = _probeMonitor->channel(key)) {
            detach(_probeMonitor->clearProbeTarget(*channel));
        }
    });
    connect(_probes, &ProbeSection::timerDrafted, this, &CookScreen::addTimer);
    ProbeDiscoveryPanel *discovery = _probes->discoveryPanel();
    connect(discovery, &ProbeDiscoveryPanel::startDiscoveryRequested, this,
            [this] { detach(_probeMonitor->startProbeDiscovery()); });
    connect(discovery, &ProbeDiscoveryPanel::stopDiscoveryRequested, this,
            [this] { detach(_probeMonitor->stopProbeDiscovery()); });
    connect(discovery, &ProbeDiscoveryPanel::openSettingsRequested, this,
            [this] { detach(_probeMonitor->openProbeSystemSettings()); });
    connect(discovery, &ProbeDiscoveryPanel::assignRequested, this,
            [this](const QString &deviceId) { detach(_probeMonitor->assignProbe(deviceId)); });
    connect(discovery, &ProbeDiscoveryPanel::unassignRequested, this,
            [this](const QString &deviceId) { detach(_probeMonitor->unassignProbe(deviceId)); });
    // The report is built at the moment of the click, so it holds the probe state of that moment.
    connect(discovery, &ProbeDiscoveryPanel::copyReportRequested, this,
            [this] { ProbeDiscoveryPanel::copyReport(this, _probeMonitor->buildProbeAcceptanceReport()); });
    layout->addWidget(_probes);

    auto *note = new CardFrame(CardFrame::Variant::Outlined, column);
    note->setObjectName(QStringLiteral("cook-source-note"));
    _sourceNote = cookText(TextStyle::BodyMedium, note);
    setTextTone(_sourceNote, TextTone::Variant);
    (new QVBoxLayout(note))->addWidget(_sourceNote);
    layout->addWidget(note);

    // The action-error line and the step navigation stay at the bottom of the
    // view until the page reaches their place.
    auto *navigationBar = new QWidget(column);
    navigationBar->setObjectName(QStringLiteral("cook-navigation"));
    auto *navigationColumn = new QVBoxLayout(navigationBar);
    navigationColumn->setContentsMargins(0, navigationPadding, 0, navigationPadding);
    navigationColumn->setSpacing(12);
    _actionError = new ToneLabel(TextStyle::BodyLarge, CookTone::Error, navigationBar);
    _actionError->setObjectName(QStringLiteral("cook-action-error"));
    _actionError->setWordWrap(true);
    _actionError->hide();
    navigationColumn->addWidget(_actionError);

    auto *navigation = new QHBoxLayout();
    navigation->setSpacing(12);
    _previous = cookButton(QStringLiteral("cook-previous"), QStringLiteral("outlined"), navigationBar);
    connect(_previous, &QPushButton::clicked, this, [this] { detach(_viewModel->previous()); });
    _next = cookButton(QStringLiteral("cook-next"), QStringLiteral("filled"), navigationBar);
    connect(_next, &QPushButton::clicked, this, [this] { detach(_viewModel->next()); });
    _finish = cookButton(QStringLiteral("cook-finish"), QStringLiteral("filled"), navigationBar);
    connect(_finish, &QPushButton::clicked, this, &CookScreen::confirmFinish);
    for (QPushButton *button : {_previous, _next, _finish}) {
        button->setMinimumHeight(48);
        // Equal stretch gives the shown buttons the same width. refreshActive() shows either
        // "next" or "finish", so the row holds two buttons at a time.
        navigation->addWidget(button, 1);
    }
    navigationColumn->addLayout(navigation);
    _navigationPane = new StickyPane(StickyPane::Edge::Bottom, _active, navigationBar);
    layout->addWidget(_navigationPane->placeholder());

    _persistence = new ProbeHistoryPersistenceControl(column);
    connect(_persistence, &ProbeHistoryPersistenceControl::persistenceToggled, this,
            [this](bool on) { detach(_probeMonitor->setProbeHistoryPersistence(on)); });
    layout->addWidget(_persistence);

    _discard = cookButton(QStringLiteral("cook-discard"), QStringLiteral("text"), column);
    connect(_discard, &QPushButton::clicked, this, &CookScreen::confirmDiscard);
    layout->addWidget(_discard, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return container;
}

StateMessage *CookScreen::makeMessage(StateMessage::Kind kind, const QString &key)
{
    auto *view = new StateMessage(kind, _views);
    view->setObjectName(key);
    view->setPictogram(QStringLiteral("cook"));
    view->setMaximumWidth(messageWidth);
    // One filled action: the way on from here.
    view->actionButton()->setProperty("buttonStyle", QStringLiteral("filled"));
    view->actionButton()->setMinimumHeight(48);
    // The stack stretches its pages, so the message sits centred in a holder that takes the full
    // size. The holder's layout becomes its new parent's, which is why callers show parentWidget()
    // and not the message itself.
    auto *holder = new QWidget(_views);
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->addWidget(view, 0, Qt::AlignCenter);
    _views->addWidget(holder);
    return view;
}

void CookScreen::refresh()
{
    if (!showsActiveCook()) {
        // An empty value differs from both true and false, so the next active cook refreshes its
        // probe cards even if the busy state is the same as before.
        _probesShownBusy.reset();
    }
    switch (_viewModel->loadState()) {
    case LoadState::Loading:
        _loading->setAccessibleName(localized(t::loading));
        focus_landing::showPage(_views, _loading);
        return;
    case LoadState::Ready:
        if (_viewModel->session()) {
            showActiveCook();
        } else {
            showNoCook();
        }
        return;
    case LoadState::NotFound: // the cook's view model says no cook as Ready without one
        showNoCook();
        return;
    case LoadState::Failed:
        if (!_error) {
            // Made and connected once, at the first failure; a second connect would start the load
            // twice for one press. The texts are set outside this block so that they follow the
            // language.
            _error = makeMessage(StateMessage::Kind::Error, QStringLiteral("cook-error"));
            connect(_error, &StateMessage::actionTriggered, this, &CookScreen::reload);
        }
        _error->setTitle(localized(t::errorTitle));
        _error->setMessage(localized(t::errorMessage));
        _error->setActionText(localized(t::retry));
        focus_landing::showPage(_views, _error->parentWidget());
        return;
    }
}

bool CookScreen::showsActiveCook() const
{
    // refreshActive() reads the session without a test, so both conditions have to hold before it
    // is called.
    return _viewModel->loadState() == LoadState::Ready && _viewModel->session();
}

void CookScreen::showNoCook()
{
    // The same empty view serves two cases, a cook just finished and no cook at all; only title
    // and message differ.
    const bool completed = _viewModel->lastCookCompleted();
    _empty->setTitle(localized(completed ? t::completedTitle : t::emptyTitle));
    _empty->setMessage(localized(completed ? t::completedMessage : t::emptyMessage));
    _empty->setActionText(localized(t::chooseRecipe));
    focus_landing::showPage(_views, _empty->parentWidget());
}

void CookScreen::showActiveCook()
{
    if (!_active) {
        QWidget *view = buildActiveCook();
        _views->addWidget(view);
    }
    // Filled before it is shown, so the page does not appear for a moment with the previous cook's
    // content. The view must exist by then, hence the build above.
    refreshActive();
    focus_landing::showPage(_views, _active->parentWidget());
    // What changed while the cook was away shows placed in full.
    layOutNow();
}

void CookScreen::refreshActive()
{
    const CookSessionViewModel &vm = *_viewModel;
    const ActiveCookSession &session = *vm.session();
    const int step = session.currentStepIndex();
    const int steps = int(session.steps().size());
    const bool busy = vm.isBusy();
    // The index counts from zero: of 5 steps, index 4 is the last, as 4 + 1 >= 5. The line and the
    // progress bar show index + 1, so index 2 reads as step 3 of 5.
    const bool last = step + 1 >= steps;

    _header->setCook(session.title().resolve(interfaceLocale()), session.imageAssetName().value_or(QString()));
    const QString stepLine = localized(t::stepLine).arg(step + 1).arg(steps);
    _progress->setRange(0, steps);
    _progress->setValue(step + 1);
    _progress->setAccessibleName(stepLine);
    _stepLine->setText(stepLine);

    // The signal that changes (a timer removed, added or due) leaves the
    // page where it is.
    QString shownSignal;
    if (const std::optional<CookIntervention> &next = vm.nextIntervention()) {
        // A key of all that makes the card a different signal: the timer, its state and the number
        // of timers due. Values that run on, such as the time left, are not in it, so a mere tick
        // does not count as a change.
        shownSignal =
            QStringLiteral("%1/%2/%3").arg(next->timer().timerId()).arg(int(next->state())).arg(next->dueCount());
    }
    if (shownSignal != _shownSignal) {
        // Only for one signal following another; the first card to appear and the last to go are
        // left out. It has to come before setState(), while the card still has its old content.
        if (!shownSignal.isEmpty() && !_shownSignal.isEmpty()) {
            _interventionPane->keepRoomThroughChange();
        }
        _shownSignal = shownSignal;
    }
    _intervention->setState({vm.nextIntervention(), busy});
    _interventionPane->setPinnable(vm.nextIntervention()
                                   && vm.nextIntervention()->state() == CookInterventionState::Due);

    _doThisNow->setText(localized(t::doThisNow).toUpper());
    _currentStep->setText(session.steps().at(step));
    const std::pair<QString, int> shownStep{session.sessionId(), step};
    // Only a step within the same cook scrolls the page: (s, 2) to (s, 3) does, while the first
    // showing, or a change from (s, 3) to (r, 0), leaves the scroll position alone.
    if (_shownStep && *_shownStep != shownStep && _shownStep->first == shownStep.first) {
        // Once the page has laid the new step out.
        QMetaObject::invokeMethod(this, &CookScreen::revealCurrentStep, Qt::QueuedConnection);
    }
    _shownStep = shownStep;

    const QList<RecipeCoachTip> tips = vm.currentCoachTips();
    const int hidden = vm.dismissedCurrentCoachTipCount();
    // With all tips hidden the section stays, as it holds the button that brings them back.
    _coach->setVisible(!tips.isEmpty() || hidden > 0);
    _coach->setState(tips, hidden, session, busy);

    _comingNextCard->setVisible(!last);
    // On the last step there is no entry at step + 1, and at() must not be asked for it.
    if (!last) {
        _comingNextTitle->setText(localized(t::comingNext).toUpper());
        static_cast<ClampedLabel *>(_comingNext)->setFullText(session.steps().at(step + 1));
    }

    _timers->setState({vm.timers(), vm.now(), vm.notificationStatus(), busy});

    _sourceNote->setText(localized(t::sourceNote));
    const bool failed = vm.actionFailure().has_value();
    _actionError->setText(localized(t::actionError));
    _actionError->setVisible(failed);
    // Announced when the failure first appears; later refreshes with the same failure still
    // standing stay silent, and once it clears, the next failure is announced again.
    if (failed && !_actionErrorShown) {
        announce(_actionError);
    }
    _actionErrorShown = failed;

    _previous->setText(localized(t::previousStep));
    _previous->setEnabled(step > 0 && !busy);
    _next->setText(localized(t::nextStep));
    _finish->setText(localized(t::finishCook));
    // The button that appears first: focus on the one that goes passes to it.
    (last ? _finish : _next)->setVisible(true);
    (last ? _next : _finish)->setVisible(false);
    _next->setEnabled(!busy);
    _finish->setEnabled(!busy);
    _discard->setText(localized(t::discardSession));
    _discard->setEnabled(!busy);
    // The probes' buttons wait while a cooking action runs.
    if (_probesShownBusy != busy) {
        refreshProbes();
    }
}

bool CookScreen::refreshProbes()
{
    if (!_active || !showsActiveCook()) {
        return false;
    }
    // The monitor's snapshot knows nothing of the cook's actions, so the busy state is added from
    // the view model before the section sees it.
    ProbeSectionState probes{_probeMonitor->snapshot()};
    probes.isBusy = _viewModel->isBusy();
    _probes->setState(probes);
    _persistence->setState(probes.historyKept, probes.isUpdatingHistoryPersistence, probes.historyFailure.has_value());
    // Remembered so that refreshActive() can tell whether these cards already show the current
    // busy state.
    _probesShownBusy = probes.isBusy;
    return true;
}

void CookScreen::revealCurrentStep()
{
    // The step line, the due signal and the step card from the top of the
    // view, unless the step card is in full view already.
    QWidget *viewport = _active->viewport();
    const QRect card(_stepCard->mapTo(viewport, QPoint(0, 0)), _stepCard->size());
    const int top = _interventionPane->pinnedExtent();
    const int bottom = viewport->height() - _navigationPane->pinnedExtent();
    // The card has to fit between the pinned panes, not just within the view, since a pane would
    // cover it otherwise.
    if (card.top() >= top && card.bottom() <= bottom) {
        return;
    }
    QScrollBar *bar = _active->verticalScrollBar();
    // The progress bar's place is relative to the view, so adding the scroll value gives its place
    // on the page. At value 500 with the bar at -200 the new value is 500 - 200 - 16 = 284, which
    // puts the bar 16 px below the top edge.
    bar->setValue(bar->value() + _progress->mapTo(viewport, QPoint(0, 0)).y() - stepRevealMargin);
}

void CookScreen::reload()
{
    // Nothing waits for the result here; the outcome shows when the view model emits `changed` and
    // refresh() reads its load state.
    detach(_viewModel->load());
}

void CookScreen::confirmFinish()
{
    ConfirmationTexts texts{QStringLiteral("cook-finish-dialog"), localized(t::finishTitle),
                            localized(t::finishMessage),         QStringLiteral("cook-finish-cancel"),
                            localized(t::cancel),                QStringLiteral("cook-finish-confirm"),
                            localized(t::finishAction),          ConfirmedAction::Keeps};
    // Finishing and discarding share the same question-then-act path and differ in the texts and
    // in the member function passed along.
    detach(confirmThen(this, _viewModel, std::move(texts), &CookSessionViewModel::finish));
}

void CookScreen::confirmDiscard()
{
    ConfirmationTexts texts{QStringLiteral("cook-discard-dialog"), localized(t::discardTitle),
                            localized(t::discardMessage),         QStringLiteral("cook-discard-cancel"),
                            localized(t::cancel),                 QStringLiteral("cook-discard-confirm"),
                            localized(t::discardAction)};
    detach(confirmThen(this, _viewModel, std::move(texts), &CookSessionViewModel::discard));
}

void CookScreen::askTimer(const AddTimerRequest &request)
{
    // Capturing the plain `this` holds because askForTimer() calls back only while the screen is
    // still there.
    detach(askForTimer(this, request, [this](const TimerDraft &draft) { addTimer(draft); }));
}

void CookScreen::addTimer(const TimerDraft &draft)
{
    detach(_viewModel->addTimer(std::chrono::duration_cast<std::chrono::milliseconds>(draft.duration), draft.label));
}

void CookScreen::setTextScaleFactor(qreal factor)
{
    // Kept even when the header is not built yet; buildActiveCook() reads it through
    // headerHeight().
    _textScale = factor;
    if (_header) {
        _header->setFixedHeight(headerHeight());
    }
}

int CookScreen::headerHeight() const
{
    // Grows by 100 px for each full step of text scale above 1: 1.0 gives 220, 1.5 gives 270, and
    // from 3.0 on it stays at 420. Scales below 1 do not shrink it.
    return headerBaseHeight + qRound(headerScaleStep * std::clamp(_textScale - 1.0, 0.0, 2.0));
}

void CookScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        if (_coach) {
            _coach->forget();
        }
        // refresh() alone updates the probe cards only when the busy state differs; emptying the
        // remembered value makes them take the new language too.
        _probesShownBusy.reset();
        refresh();
    } else if (event->type() == QEvent::PaletteChange) {
        // The backdrop is painted over the theme's surface color, so it is dropped here and made
        // again at the next paint, even when dark mode itself did not change.
        _background = QPixmap();
    }
    QWidget::changeEvent(event);
}

void CookScreen::showEvent(QShowEvent *event)
{
    // Each arrival at "/cook" reads the cook again: it may have been started,
    // replaced or ended elsewhere meanwhile.
    if (!_followsRouter) {
        if (Router *router = Router::of(this)) {
            // Set only once a router was found, so a show without one tries again next time, while
            // later shows do not connect twice and reload twice per arrival.
            _followsRouter = true;
            connect(router, &Router::locationChanged, this, [this](const QString &location) {
                if (location == routes::cook) {
                    reload();
                }
            });
        }
    }
    QWidget::showEvent(event);
}

void CookScreen::hideEvent(QHideEvent *event)
{
    // The backdrop is the size of the page: it is made again from the
    // decoded parchment when the page shows, not held while another tab is.
    _background = QPixmap();
    QWidget::hideEvent(event);
}

void CookScreen::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    const qreal dpr = devicePixelRatioF();
    // This must round just as parchmentBackdrop() does, or the sizes would not match and the
    // backdrop would be made again at every paint. A cleared pixmap has size 0 by 0, so clearing
    // `_background` is enough to ask for a new one.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (_background.size() != pixels || _backgroundIsDark != theme.isDark()) {
        // The first time the parchment decodes beside the page; once shown,
        // the backdrop made again (the page shown again, resized, in another
        // theme) has it in its first frame, decoded now if the picture cache
        // has let it go meanwhile.
        PictureCache &cache = PictureCache::shared();
        const QSize parchmentBox(1024, 1024);
        const QImage parchment = _parchmentShown ? cache.pictureNow(backgroundPicture, parchmentBox, this)
                                                 : cache.picture(backgroundPicture, parchmentBox, this, [this] {
                                                       // Called when the picture is ready: the backdrop
                                                       // made without it is thrown away, and the repaint
                                                       // makes one with it.
                                                       _background = QPixmap();
                                                       update();
                                                   });
        // Once true it stays true, so a picture decoded one time is from then on fetched at once
        // instead of in the background.
        _parchmentShown = _parchmentShown || !parchment.isNull();
        // Also made while the parchment is missing, as the plain surface; it is kept for the
        // paints in between, so waiting does not mean building it over and over.
        _background = parchmentBackdrop(parchment, size(), dpr, theme);
        _backgroundIsDark = theme.isDark();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, _background);
}
