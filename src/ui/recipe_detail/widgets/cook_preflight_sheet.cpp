/*
 * Shows the checklist as a bottom sheet with a loading, an error and a checklist page. Clicks on
 * the rows go to the view model, and its changed signal runs update(), which sets the page, rows,
 * counter and buttons from the model again. The start button awaits the model's consume() and
 * accepts the dialog only when that succeeds. The presenter opens the sheet and turns the dialog's
 * result into a bool for its caller.
 */
#include "ui/recipe_detail/widgets/cook_preflight_sheet.h"

#include "core/async.h"
#include "core/settle.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/shopping_check_mark.h"
#include "ui/core/widgets/wrapping_label.h"
#include "ui/motion/motion.h"
#include "ui/recipe_detail/texts/cook_preflight_texts.h"
#include "ui/recipe_detail/view_models/cook_preflight_view_model.h"
#include "ui/recipe_detail/widgets/cook_preflight_mark.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace t = texts::cook_preflight;

namespace {

constexpr int checkMarkSize = 38;
constexpr int rowMinHeight = 76;
constexpr qreal rowRadius = 20;
constexpr int rowAnimationMs = 200;
constexpr int startMinHeight = 56;
constexpr int markSize = 64;
constexpr int errorMarkSize = 68;

} // namespace

// One confirmation: the check mark and the item's text; the whole row is the
// button. Its fill moves between the high surface container and the primary
// container as the shown state changes; the view model decides the state.
class PreflightItemRow : public ClickableWidget
{
public:
    PreflightItemRow(CookPreflightItem item, QWidget *parent)
        : ClickableWidget(parent)
        , _item(item)
    {
        // The storage key makes the object name distinct for each item and independent of the
        // interface language.
        setObjectName(QStringLiteral("cook-preflight-item-") + storageKey(item));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(rowMinHeight);
        const ThemeMetrics &m = appTheme().metrics;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(m.spaceL, m.spaceM, m.spaceL, m.spaceM);
        row->setSpacing(m.spaceL);
        _mark = new ShoppingCheckMark(false, checkMarkSize, this);
        row->addWidget(_mark, 0, Qt::AlignVCenter);
        _text = wrappingLabel(this, TextStyle::BodyLarge);
        // A press on the text has to reach the row, since the whole row acts as the button.
        _text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(_text, 1);
        // The animation only asks for a repaint; paintEvent() reads its value. It starts at 0,
        // which agrees with the check mark created unchecked above.
        _fill = new ProgressAnimation(0, rowAnimationMs, [this](qreal) { ClickableWidget::update(); }, this);
        retranslate();
    }

    CookPreflightItem item() const { return _item; }

    // Sets the shown state and hides QWidget::show(), which takes no argument. It is called for
    // each row on every model change, so an unchanged state returns early and leaves a running
    // animation alone.
    void show(bool checked)
    {
        if (isChecked() == checked) {
            return;
        }
        setChecked(checked);
        _mark->setChecked(checked);
        _fill->animateTo(checked ? 1 : 0);
    }

    void retranslate()
    {
        // The label and the accessible name are set together, so a screen reader announces the
        // sentence that is on screen.
        _text->setText(localized(t::item(_item)));
        setAccessibleName(_text->text());
    }

protected:
    // The view model decides the mark: a click only asks it.
    void activate() override {}

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), rowRadius, rowRadius);
        // The primary container is laid over the base colour with the animation value as its
        // opacity: 0 shows the base alone, 0.5 a half-way mix and 1 the full checked colour.
        painter.fillPath(shape, overlaid(theme.colors.surfaceContainerHigh, theme.colors.primaryContainer, _fill->value()));
        // The hover or press layer goes over the fill, and the focus ring is painted last so that
        // neither covers it.
        if (const qreal layer = stateLayerOpacity(); layer > 0) {
            painter.fillPath(shape, withOpacity(theme.colors.onSurface, layer));
        }
        paintFocusRing(painter, shape);
    }

private:
    CookPreflightItem _item;
    ShoppingCheckMark *_mark = nullptr;
    QLabel *_text = nullptr;
    ProgressAnimation *_fill = nullptr;
};

CookPreflightSheet::CookPreflightSheet(QWidget *context, std::shared_ptr<CookPreflightRepository> repository,
                                       QString recipeId)
    : ModalOverlay(context, Placement::BottomSheet, columnMaxWidth + 48)
{
    setObjectName(QStringLiteral("cook-preflight-sheet"));
    // The model is a child of the sheet, so it lives as long as the widgets that call it. Writes
    // already started can outlast both.
    _model = new CookPreflightViewModel(std::move(repository), std::move(recipeId), this);
    const ThemeMetrics &m = appTheme().metrics;

    _pages = new QStackedWidget(body());
    bodyLayout()->addWidget(_pages);

    _loading = new QWidget(_pages);
    _loading->setObjectName(QStringLiteral("cook-preflight-loading"));
    auto *loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(new CircularProgress(48, _loading), 0, Qt::AlignCenter);
    _pages->addWidget(_loading);

    _error = new QWidget(_pages);
    _error->setObjectName(QStringLiteral("cook-preflight-error"));
    auto *errorLayout = new QVBoxLayout(_error);
    errorLayout->setSpacing(m.spaceM);
    errorLayout->addStretch();
    errorLayout->addWidget(new CookPreflightMark(errorMarkSize, true, _error), 0, Qt::AlignHCenter);
    _errorTitle = wrappingLabel(_error, TextStyle::TitleLarge);
    _errorTitle->setAlignment(Qt::AlignHCenter);
    errorLayout->addWidget(_errorTitle);
    _errorText = wrappingLabel(_error, TextStyle::BodyMedium, TextTone::Variant);
    _errorText->setAlignment(Qt::AlignHCenter);
    errorLayout->addWidget(_errorText);
    _retry = new QPushButton(_error);
    _retry->setObjectName(QStringLiteral("cook-preflight-retry"));
    // load() sets Loading and emits changed(), so a retry moves back to the loading page through
    // update() without further code here.
    connect(_retry, &QPushButton::clicked, _model, &CookPreflightViewModel::load);
    errorLayout->addWidget(_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch();
    _pages->addWidget(_error);

    _checklist = new QWidget(_pages);
    _checklist->setObjectName(QStringLiteral("cook-preflight-checklist"));
    auto *column = new QVBoxLayout(_checklist);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spaceM);
    column->addWidget(new CookPreflightMark(markSize, false, _checklist), 0, Qt::AlignLeft);
    _title = wrappingLabel(_checklist, TextStyle::HeadlineSmall);
    _title->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(_title);
    _instruction = wrappingLabel(_checklist, TextStyle::BodyLarge, TextTone::Variant);
    column->addWidget(_instruction);
    _counter = wrappingLabel(_checklist, TextStyle::LabelLarge, TextTone::Primary);
    _counter->setObjectName(QStringLiteral("cook-preflight-counter"));
    column->addWidget(_counter);
    // The order of allCookPreflightItems is the order on screen. _rows keeps each row under its
    // item, so that update() and retranslate() can reach it later.
    for (const CookPreflightItem item : allCookPreflightItems) {
        auto *row = new PreflightItemRow(item, _checklist);
        // A signal handler cannot await, so the task is detached. The outcome of the write comes
        // back through changed() and actionFailure(), not through this call.
        connect(row, &ClickableWidget::clicked, _model, [this, item] { detach(_model->toggle(item)); });
        _rows.emplace(item, row);
        column->addWidget(row);
    }
    auto *card = new CardFrame(CardFrame::Variant::Outlined, _checklist);
    auto *cardLayout = new QVBoxLayout(card);
    _disclaimer = wrappingLabel(card, TextStyle::BodyMedium, TextTone::Variant);
    cardLayout->addWidget(_disclaimer);
    column->addWidget(card);
    _saveError = wrappingLabel(_checklist, TextStyle::BodyMedium, TextTone::Error);
    _saveError->setObjectName(QStringLiteral("cook-preflight-save-error"));
    // Hidden explicitly so that it takes no room in the column until update() finds a failed
    // action.
    _saveError->hide();
    column->addWidget(_saveError);

    _start = new QPushButton(_checklist);
    _start->setObjectName(QStringLiteral("cook-preflight-start"));
    // Return starts from a checklist item too, once every item is checked.
    _start->setDefault(true);
    // The application style sheet sets the usual button height; this one is taller.
    _start->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; }").arg(startMinHeight));
    // The button gets a layout of its own to centre the progress ring inside it; update() empties
    // the button's text while the ring is visible.
    auto *startLayout = new QHBoxLayout(_start);
    _startProgress = new CircularProgress(22, _start);
    _startProgress->hide();
    startLayout->addWidget(_startProgress, 0, Qt::AlignCenter);
    connect(_start, &QPushButton::clicked, this, [this] { detach(start()); });
    column->addWidget(_start);
    _cancel = new QPushButton(_checklist);
    _cancel->setObjectName(QStringLiteral("cook-preflight-cancel"));
    _cancel->setProperty("buttonStyle", QStringLiteral("text"));
    // Closing this way ends the dialog as rejected and leaves the stored checks as they are, so
    // they can show again the next time.
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(_cancel);
    column->addStretch();
    _pages->addWidget(_checklist);

    // Connected before load(), so the sheet sees the first Loading signal and any failure raised
    // while subscribing.
    connect(_model, &CookPreflightViewModel::changed, this, &CookPreflightSheet::update);
    // Must come after every page, row and button is made, because it sets all their texts and ends
    // in update().
    retranslate();
    _model->load();
    update();
}

CookPreflightSheet::~CookPreflightSheet()
{
    // The model is deleted later, by the base class as a child of the sheet. Ending the watch here
    // stops deliveries while the sheet is being torn down.
    _model->dispose();
}

// Runs the clear and closes the sheet on success. When consume() gives false the sheet stays open,
// and a failed clear shows its error through update(), so the user can try again.
QCoro::Task<> CookPreflightSheet::start()
{
    auto consume = _model->consume();
    auto consumed = co_await settle(this, std::move(consume));
    // The sheet was destroyed while the clear ran, so no member may be used any more.
    if (consumed.gone()) {
        co_return;
    }
    // The visibility check covers a sheet that was closed in the meantime: accepting it then would
    // report a second result for a dialog that has already finished.
    if (consumed.take() && isVisible()) {
        accept();
    }
}

// Brings all widgets in line with the model and keeps no state of its own, so it can run at any
// time and any number of times. It hides QWidget::update(); a plain repaint needs the base class
// name in front.
void CookPreflightSheet::update()
{
    switch (_model->state()) {
    case LoadState::Loading:
        _pages->setCurrentWidget(_loading);
        break;
    case LoadState::Failed:
    case LoadState::NotFound: // a checklist always exists; never reported
        _pages->setCurrentWidget(_error);
        break;
    case LoadState::Ready:
        _pages->setCurrentWidget(_checklist);
        break;
    }
    for (const auto &[item, row] : _rows) {
        // Shows the wanted state, including clicks not stored yet, so a row reacts at once. After
        // a failed write the model returns to the stored state and this call turns the row back.
        row->show(_model->isChecked(item));
    }
    _counter->setText(t::counter(_model->checkedCount(), CookPreflightViewModel::itemCount));
    const bool consuming = _model->isConsuming();
    // Stricter than the counter: after five quick clicks the counter reads "5 of 5 checked", but
    // the button waits until the store has shown all five.
    _start->setEnabled(_model->allChecked() && !consuming);
    _start->setText(consuming ? QString() : localized(t::start));
    // The visible text is empty while the clear runs, so the accessible name keeps the button
    // recognisable to a screen reader.
    _start->setAccessibleName(localized(t::start));
    _startProgress->setVisible(consuming);
    // Cancelling is blocked during the clear, because the checklist may already be gone from the
    // store by the time the sheet closes.
    _cancel->setEnabled(!consuming);
    const bool failed = _model->actionFailure().has_value();
    // Acts only when the visibility has to change. The alert is therefore sent as the error
    // appears and not again with each later signal while it stays on screen.
    if (failed != _saveError->isVisible()) {
        _saveError->setVisible(failed);
        if (failed) {
            QAccessibleEvent alert(_saveError, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
}

void CookPreflightSheet::retranslate()
{
    _errorTitle->setText(localized(t::title));
    _errorText->setText(localized(t::readError));
    _retry->setText(localized(t::retry));
    _title->setText(localized(t::title));
    _instruction->setText(localized(t::instruction));
    _disclaimer->setText(localized(t::disclaimer));
    // Set even while the label is hidden, so the text is ready in the current language when a
    // failure reveals it.
    _saveError->setText(localized(t::saveError));
    _cancel->setText(localized(t::cancel));
    for (const auto &[item, row] : _rows) {
        row->retranslate();
    }
    // The counter and the start button depend on both the language and the model's state, so they
    // are refilled there instead of here.
    update();
}

void CookPreflightSheet::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed, so an open sheet changes
    // language in place and keeps its checks.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    ModalOverlay::changeEvent(event);
}

void CookPreflightSheet::resizeEvent(QResizeEvent *event)
{
    // The body takes 92 % of the height the sheet may take.
    const QMargins outer = panel()->layout()->contentsMargins();
    // The panel's margins are taken off so that pages and margins together reach the share. With a
    // share of 0.92, a height of 800 and margins of 24 above and below, the pages get 736 - 48 =
    // 688. The lower bound of 0 keeps a very small window from giving a negative height.
    _pages->setMinimumHeight(std::max(0, int(height() * heightShare) - outer.top() - outer.bottom()));
    ModalOverlay::resizeEvent(event);
}

CookPreflightSheetPresenter::CookPreflightSheetPresenter(std::shared_ptr<CookPreflightRepository> repository)
    : _repository(std::move(repository))
{
}

// Each call builds a new sheet with its own view model, while the repository is shared, so checks
// stored earlier show again.
QCoro::Task<bool> CookPreflightSheetPresenter::showCookPreflight(QWidget *context, QString recipeId)
{
    AwaitedDialog sheet(new CookPreflightSheet(context, _repository, std::move(recipeId)));
    const int result = co_await sheet.open();
    // True means that all items were confirmed and the stored checklist was cleared, since
    // accept() is called only after that. Cancelling gives false.
    co_return result == QDialog::Accepted;
}
