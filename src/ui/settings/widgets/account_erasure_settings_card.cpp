/*
 * Offers account erasure from a settings card and guides it through a modal dialog. The card holds
 * the signed-in session and passes a copy to a new dialog, which collects the choice for this
 * device's data and the typed word, then calls the view model's erase(). Results come back through
 * the view model's changed signal: card and dialog both answer it in their own showViewModel(),
 * which recomputes widget state from the current status. retranslate() refills texts and theme
 * colours and ends in showViewModel(), so it can run only once the child widgets exist.
 */
#include "ui/settings/widgets/account_erasure_settings_card.h"

#include "core/async.h"
#include "domain/models/text_trim.h"
#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/wrapping_label.h"
#include "ui/settings/texts/account_erasure_texts.h"
#include "ui/settings/view_models/account_erasure_view_model.h"
#include "ui/settings/widgets/account_erasure_marks.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace t = texts::accountErasure;

namespace {

// Opacities handed to withOpacity(): 0.23 for the layer laid over the whole card, 0.54 for the
// fill of a checked tile, 0.06 for both coloured ends of the wash.
constexpr qreal cardTintOpacity = 0.23;
constexpr qreal selectedTileOpacity = 0.54;
constexpr qreal washOpacity = 0.06;
constexpr int tileRadius = 16;

// Writes a colour for a style sheet with its alpha as an integer from 0 to 255, so QColor(0, 0, 0,
// 128) becomes "rgba(0, 0, 0, 128)". QColor::name() would drop the alpha, which the translucent
// disabled colours need.
QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Returns the untranslated entry, so the caller localizes it in the language current at that
// moment.
const Tr &failureText(AccountErasureFailureKind kind)
{
    // There is no default label, which lets a compiler warn when a new kind is not handled. Failed
    // leaves the switch and takes the general text below.
    switch (kind) {
    case AccountErasureFailureKind::Authorization:
        return t::failureAuthorization;
    case AccountErasureFailureKind::AccountChanged:
        return t::failureAccountChanged;
    case AccountErasureFailureKind::Unavailable:
        return t::failureUnavailable;
    case AccountErasureFailureKind::LocalCleanup:
        return t::failureLocalCleanup;
    case AccountErasureFailureKind::Failed:
        break;
    }
    return t::failureFailed;
}

// Raises an accessibility alert for a label whose text has just become relevant. A widget that is
// not on screen stays silent, so the state set up while the dialog is being constructed is not
// read out.
void announce(QWidget *widget)
{
    if (widget->isVisible()) {
        QAccessibleEvent alert(widget, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

// The coal wash: error at the top-left corner, transparent in the middle,
// tertiary at the bottom-right corner.
void paintCoalWash(QPainter &painter, const QPainterPath &shape, const QRectF &box)
{
    const ColorScheme &c = appTheme().colors;
    // A theme may come without a valid tertiary colour; the secondary one then takes its place.
    const QColor accent = c.tertiary.isValid() ? c.tertiary : c.secondary;
    QLinearGradient wash(box.topLeft(), box.bottomRight());
    wash.setColorAt(0, withOpacity(c.error, washOpacity));
    wash.setColorAt(0.5, Qt::transparent);
    wash.setColorAt(1, withOpacity(accent, washOpacity));
    painter.fillPath(shape, wash);
}

} // namespace

// Writes the current theme's colours into the button's style sheet as fixed text. They do not
// follow a later theme change by themselves, so both retranslate() methods call this again on a
// palette change.
void styleAsErrorButton(QPushButton *button)
{
    const AppTheme &theme = appTheme();
    const ColorScheme &c = theme.colors;
    const ThemeMetrics &m = theme.metrics;
    // The order of the rules matters: a pressed button is usually hovered too, and among equally
    // specific rules the later one wins, so pressed has to follow hover. The disabled rule comes
    // last for the same reason.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:pressed { background: %4; }"
                                         "QPushButton:disabled { background: %5; color: %6; }")
                              .arg(cssColor(c.error), cssColor(c.onError),
                                   cssColor(overlaid(c.error, c.onError, m.hoverOpacity)),
                                   cssColor(overlaid(c.error, c.onError, m.pressedOpacity)),
                                   cssColor(withOpacity(c.onSurface, m.disabledContainerOpacity)),
                                   cssColor(withOpacity(c.onSurface, m.disabledContentOpacity))));
}

// ---- option tile

ErasureOptionTile::ErasureOptionTile(bool erasesDevice, QWidget *parent)
    : QAbstractButton(parent)
{
    // Both the check mark and the dialog's logic rest on QAbstractButton's checked state, which
    // exists only for a checkable button. StrongFocus lets the tile be reached by Tab as well as
    // by a click.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const ThemeMetrics &m = appTheme().metrics;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m.spaceL, m.spaceM, m.spaceL, m.spaceM);
    row->setSpacing(m.spaceM);
    row->addWidget(new ErasureOptionMark(erasesDevice, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(m.spaceXs);
    _title = boldWrappingLabel(this, TextStyle::TitleSmall);
    // Mouse events pass through the label to the tile, so a press on the title counts as a press
    // on the button. The text label below needs the same.
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(_title);
    _text = wrappingLabel(this, TextStyle::BodySmall, TextTone::Variant);
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(_text);
    // The stretch of 1 gives the spare width to the texts, while the two marks keep their own size
    // and stay at the top beside wrapped lines.
    row->addLayout(texts, 1);
    _selection = new ErasureSelectionMark(this);
    row->addWidget(_selection, 0, Qt::AlignTop);
}

// The strings go to two places: the button's own text and description serve assistive technology,
// and the labels show them. paintEvent() never draws text(), so the title does not appear twice.
// New strings can change the wrapped height, hence updateGeometry().
void ErasureOptionTile::setTexts(const QString &title, const QString &text)
{
    setText(title); // the accessible name
    setAccessibleDescription(text);
    _title->setText(title);
    _text->setText(text);
    updateGeometry();
}

// The content sits in child widgets, which QAbstractButton knows nothing about, so the size has to
// come from the layout. The constructor installs that layout, so layout() is not null here.
QSize ErasureOptionTile::sizeHint() const
{
    return layout()->sizeHint();
}

QSize ErasureOptionTile::minimumSizeHint() const
{
    return layout()->minimumSize();
}

// Works together with hasHeightForWidth() returning true: the labels wrap, so a narrower tile
// needs more lines and a greater height. A parent layout asks here for the height at the width it
// intends to give.
int ErasureOptionTile::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

// Qt calls this hook from setChecked(). The selection mark keeps a state of its own, so the
// setChecked() calls in the dialog's showViewModel() reach the mark through here.
void ErasureOptionTile::checkStateSet()
{
    _selection->setSelected(isChecked());
    update();
}

// Replaces Qt's default, which toggles: a second click on a selected tile would otherwise clear
// it. The tiles are in no exclusive group, so the other one is cleared by the dialog, in choose()
// and showViewModel().
void ErasureOptionTile::nextCheckState()
{
    // Tapping selects; only choosing the other tile clears this one.
    setChecked(true);
}

void ErasureOptionTile::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = appTheme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen stroke is centred on its path, so the box is inset by half the border to keep the line
    // inside the widget. A checked tile of 200 by 60 has a border of 2 and a box of 198 by 58
    // starting at (1, 1).
    const qreal border = isChecked() ? 2 : 1;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, tileRadius, tileRadius);
    if (isChecked()) {
        painter.fillPath(shape, withOpacity(c.errorContainer, selectedTileOpacity));
    }
    // The focus layer goes over the selection fill and under the outline, so a tile that is both
    // checked and focused shows all three.
    if (hasFocus()) {
        painter.fillPath(shape, withOpacity(c.onSurface, appTheme().metrics.focusOpacity));
    }
    QColor line = isChecked() ? c.error : c.outline;
    if (!isEnabled()) {
        line = withOpacity(line, appTheme().metrics.disabledContentOpacity);
    }
    painter.setPen(QPen(line, border));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

// ---- dialog

AccountErasureDialog::AccountErasureDialog(AuthSession session, AccountErasureViewModel *viewModel,
                                           QWidget *context)
    : ModalOverlay(context, Placement::Centered, maximumWidth)
    , _session(std::move(session))
    , _viewModel(viewModel)
{
    setObjectName(QStringLiteral("account-erasure-dialog"));
    const ThemeMetrics &m = appTheme().metrics;
    QVBoxLayout *column = bodyLayout();
    column->setSpacing(m.spaceM);

    _title = boldWrappingLabel(body(), TextStyle::HeadlineSmall);
    _title->setObjectName(QStringLiteral("account-erasure-dialog-title"));
    column->addWidget(_title);

    // Everything used before completion lives in this one container, so showViewModel() can
    // exchange it for the completed panel with a single setVisible().
    _form = new QWidget(body());
    auto *form = new QVBoxLayout(_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(m.spaceM);
    _explanation = wrappingLabel(_form, TextStyle::BodyMedium, TextTone::Variant);
    form->addWidget(_explanation);
    _irreversible = boldWrappingLabel(_form, TextStyle::BodyMedium, TextTone::Error);
    form->addWidget(_irreversible);
    _choose = wrappingLabel(_form, TextStyle::BodyMedium);
    form->addWidget(_choose);
    _keep = new ErasureOptionTile(false, _form);
    _keep->setObjectName(QStringLiteral("account-erasure-keep"));
    // Connected to clicked and not to toggled: showViewModel() calls setChecked() on the tiles,
    // and toggled would lead from there back into choose().
    connect(_keep, &QAbstractButton::clicked, this, [this] { choose(DeviceLocalDataDisposition::Keep); });
    form->addWidget(_keep);
    _erase = new ErasureOptionTile(true, _form);
    _erase->setObjectName(QStringLiteral("account-erasure-erase-device"));
    connect(_erase, &QAbstractButton::clicked, this, [this] { choose(DeviceLocalDataDisposition::Erase); });
    form->addWidget(_erase);
    _typeWord = wrappingLabel(_form, TextStyle::BodyMedium);
    _typeWord->setObjectName(QStringLiteral("account-erasure-type-word"));
    form->addWidget(_typeWord);
    _confirmation = new QLineEdit(_form);
    _confirmation->setObjectName(QStringLiteral("account-erasure-confirmation"));
    // Capitals suggested to an input method, never forced: the word must be typed as it is.
    _confirmation->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase
                                       | Qt::ImhSensitiveData);
    // Each edit re-evaluates whether the final button may be enabled, so deleting a letter locks
    // it again.
    connect(_confirmation, &QLineEdit::textChanged, this, &AccountErasureDialog::showViewModel);
    form->addWidget(_confirmation);

    _working = new QWidget(_form);
    _working->setObjectName(QStringLiteral("account-erasure-working"));
    auto *working = new QVBoxLayout(_working);
    working->setContentsMargins(0, 0, 0, 0);
    working->setSpacing(m.spaceS);
    _progress = new QProgressBar(_working);
    // A range of 0 to 0 makes QProgressBar show a busy indicator, as no percentage is known.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    working->addWidget(_progress);
    _workingText = wrappingLabel(_working, TextStyle::BodyMedium, TextTone::Variant);
    working->addWidget(_workingText);
    // Starting hidden also gives showViewModel() its baseline: it compares with the previous
    // visibility to notice when work begins.
    _working->hide();
    form->addWidget(_working);

    _failurePanel = new CardFrame(CardFrame::Variant::Filled, _form);
    _failurePanel->setObjectName(QStringLiteral("account-erasure-failure"));
    _failurePanel->setColor(CardColor::ErrorContainer);
    _failurePanel->setPadding(m.spaceM);
    auto *failure = new QVBoxLayout(_failurePanel);
    failure->setContentsMargins(0, 0, 0, 0);
    _failureText = wrappingLabel(_failurePanel, TextStyle::BodyMedium);
    _failureText->setObjectName(QStringLiteral("account-erasure-failure-text"));
    failure->addWidget(_failureText);
    _failurePanel->hide();
    form->addWidget(_failurePanel);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(m.spaceS);
    actions->addStretch(1);
    _cancel = new QPushButton(_form);
    _cancel->setObjectName(QStringLiteral("account-erasure-cancel"));
    _cancel->setProperty("buttonStyle", QStringLiteral("text"));
    _cancel->setCursor(Qt::PointingHandCursor);
    // Cancel takes the same route as Escape, so the check for a running erasure in reject() covers
    // both.
    connect(_cancel, &QPushButton::clicked, this, &AccountErasureDialog::reject);
    actions->addWidget(_cancel);
    _confirm = new QPushButton(_form);
    _confirm->setObjectName(QStringLiteral("account-erasure-confirm"));
    _confirm->setCursor(Qt::PointingHandCursor);
    connect(_confirm, &QPushButton::clicked, this, &AccountErasureDialog::confirm);
    // Return presses it once it is enabled: a disposition chosen and the word typed.
    _confirm->setDefault(true);
    actions->addWidget(_confirm);
    form->addLayout(actions);
    column->addWidget(_form);

    _completedPanel = new CardFrame(CardFrame::Variant::Filled, body());
    _completedPanel->setObjectName(QStringLiteral("account-erasure-completed"));
    _completedPanel->setColor(CardColor::PrimaryContainer);
    _completedPanel->setPadding(m.spaceL);
    auto *completed = new QVBoxLayout(_completedPanel);
    completed->setContentsMargins(0, 0, 0, 0);
    _completedText = wrappingLabel(_completedPanel, TextStyle::BodyMedium);
    completed->addWidget(_completedText);
    _completedPanel->hide();
    column->addWidget(_completedPanel);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    // The button belongs to the body and not to the form, because it has to stay usable when the
    // form is hidden. It is shown only after completion, so accept() needs no check for a running
    // erasure.
    _close = new QPushButton(body());
    _close->setObjectName(QStringLiteral("account-erasure-close"));
    _close->setCursor(Qt::PointingHandCursor);
    connect(_close, &QPushButton::clicked, this, &QDialog::accept);
    _close->hide();
    closeRow->addWidget(_close);
    column->addLayout(closeRow);

    if (_viewModel) {
        connect(_viewModel, &AccountErasureViewModel::changed, this, &AccountErasureDialog::showViewModel);
    }
    // Focus alone selects nothing: _disposition stays empty until a tile is clicked, so the final
    // button remains locked.
    setInitialFocus(_keep);
    // Has to come last, since it writes to the labels and buttons created above and then runs
    // showViewModel(), which uses nearly all of them.
    retranslate();
}

AccountErasureDialog::~AccountErasureDialog() = default;

// Looked up on each call and not cached. After a change of language the new word is required, and
// one typed in the former language no longer unlocks the button.
QString AccountErasureDialog::confirmationWord()
{
    return localized(t::confirmationWord);
}

// QDialog sends Escape here as well. While the status is Working the call returns without closing;
// in other states, or when the view model is gone, the dialog closes as usual.
void AccountErasureDialog::reject()
{
    if (_viewModel && _viewModel->status() == AccountErasureStatus::Working) {
        return;
    }
    ModalOverlay::reject();
}

void AccountErasureDialog::mousePressEvent(QMouseEvent *event)
{
    // A press on the scrim does not dismiss this dialog.
    if (!panel()->geometry().contains(event->position().toPoint())) {
        // Accepting the event ends it here, so it reaches neither a base class handler nor the
        // parent widget.
        event->accept();
        return;
    }
    // Calls QDialog directly and so passes over ModalOverlay's level for presses inside the panel.
    QDialog::mousePressEvent(event);
}

// _disposition is the one record of the choice. The tiles are set from it in showViewModel(),
// which is what makes them exclude each other.
void AccountErasureDialog::choose(DeviceLocalDataDisposition disposition)
{
    _disposition = disposition;
    showViewModel();
}

void AccountErasureDialog::confirm()
{
    // The enabled state of the button stands for the typed word and for no run being active, as
    // showViewModel() computed it. The check of _disposition also protects the dereference below.
    if (!_viewModel || !_confirm->isEnabled() || !_disposition) {
        return;
    }
    // Set before erase() is called, so that a changed signal raised during the call already finds
    // it true. It stays set after a failure, so a retry from the same dialog is still this
    // dialog's run.
    _sent = true;
    // The task is not awaited here; progress and outcome arrive through the changed signal.
    detach(_viewModel->erase(*_disposition, _session, l10n().localeName()));
}

// Derives the whole display from the status, _sent, _disposition and the typed text. It can
// therefore be called after any change and any number of times, but comparisons with the old
// display must come before the widgets are updated.
void AccountErasureDialog::showViewModel()
{
    const AccountErasureStatus status = _viewModel ? _viewModel->status() : AccountErasureStatus::Idle;
    const bool working = status == AccountErasureStatus::Working;
    // An erasure completed earlier in this screen (a later sign-in opens the
    // dialog again) is not this session's: the form shows.
    const bool completed = status == AccountErasureStatus::Completed && _sent;

    _title->setText(localized(completed ? t::title : t::dialogTitle));
    _form->setVisible(!completed);
    _completedPanel->setVisible(completed);
    _close->setVisible(completed);
    // Hiding the form takes away the widget that had the focus, so it moves to the close button.
    // The check avoids setting it again on later updates.
    if (completed && !_close->hasFocus()) {
        _close->setFocus();
    }

    // An empty optional equals neither value, so both tiles are unchecked until the user chooses.
    _keep->setChecked(_disposition == DeviceLocalDataDisposition::Keep);
    _erase->setChecked(_disposition == DeviceLocalDataDisposition::Erase);
    _keep->setEnabled(!working);
    _erase->setEnabled(!working);
    _confirmation->setEnabled(!working);
    _cancel->setEnabled(!working);

    // isVisibleTo() tells whether the row would show if the dialog did, so it works before the
    // dialog is on screen too. Read before setVisible(), it limits the announcement to the moment
    // work begins.
    const bool wasWorking = _working->isVisibleTo(this);
    _working->setVisible(working);
    if (working && !wasWorking) {
        announce(_workingText);
    }

    const std::optional<AccountErasureFailureKind> failure =
        status == AccountErasureStatus::Failed && _viewModel ? _viewModel->failure() : std::nullopt;
    const QString failureMessage = failure ? localized(failureText(*failure)) : QString();
    // Compared before the label is overwritten. A repeated update with the same failure stays
    // silent, but a retry passes through Working, which empties the text and hides the panel, so
    // the same failure after it is announced again.
    const bool newFailure = failureMessage != _failureText->text() || !_failurePanel->isVisibleTo(this);
    _failureText->setText(failureMessage);
    _failurePanel->setVisible(failure.has_value());
    if (failure && newFailure) {
        announce(_failureText);
    }

    // The text is trimmed and then compared exactly, including upper and lower case. Word and
    // disposition are both required, and a running erasure locks the button whatever was entered.
    _confirm->setEnabled(!working && _disposition.has_value()
                         && trimEcmaScriptWhitespace(_confirmation->text()) == confirmationWord());
}

// Runs at construction and on each language or palette change. Colours are refreshed along with
// the texts because the style sheets hold them as fixed values.
void AccountErasureDialog::retranslate()
{
    const ColorScheme &c = appTheme().colors;
    _explanation->setText(localized(t::explanation));
    _irreversible->setText(localized(t::irreversible));
    _choose->setText(localized(t::chooseDevice));
    _keep->setTexts(localized(t::keepTitle), localized(t::keepText));
    _erase->setTexts(localized(t::eraseTitle), localized(t::eraseText));
    const QString word = confirmationWord();
    _typeWord->setText(localized(t::typePrefix) + word + localized(t::typeSuffix));
    _confirmation->setPlaceholderText(word);
    _confirmation->setAccessibleName(word);
    _workingText->setText(localized(t::working));
    _failureText->setStyleSheet(QStringLiteral("color: %1;").arg(c.onErrorContainer.name()));
    _completedText->setText(localized(t::completed));
    _completedText->setStyleSheet(QStringLiteral("color: %1;").arg(c.onPrimaryContainer.name()));
    _cancel->setText(localized(t::cancel));
    _confirm->setText(localized(t::confirm));
    styleAsErrorButton(_confirm);
    _close->setText(localized(t::close));
    // With the label emptied, showViewModel() treats a current failure as new, so its message is
    // written and announced again.
    _failureText->clear();
    showViewModel();
}

void AccountErasureDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        retranslate();
    }
    ModalOverlay::changeEvent(event);
}

// ---- card

AccountErasureSettingsCard::AccountErasureSettingsCard(AccountErasureViewModel *viewModel, QWidget *parent)
    : CardFrame(Variant::Outlined, parent)
    , _viewModel(viewModel)
{
    setObjectName(QStringLiteral("account-erasure-card"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spaceM);

    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceL);
    auto *mark = new SeveredBookMark(SeveredBookMark::defaultSize, this);
    // The mark is decoration: it gets no accessible name and no tab stop, and the title and text
    // labels carry the meaning.
    mark->setAccessibleName(QString());
    mark->setFocusPolicy(Qt::NoFocus);
    header->addWidget(mark, 0, Qt::AlignTop);
    auto *headerText = new QVBoxLayout;
    headerText->setSpacing(m.spaceXs);
    _title = boldWrappingLabel(this, TextStyle::TitleLarge);
    _title->setObjectName(QStringLiteral("account-erasure-title"));
    headerText->addWidget(_title);
    _text = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Variant);
    headerText->addWidget(_text);
    header->addLayout(headerText, 1);
    column->addLayout(header);

    _open = new QPushButton(this);
    _open->setObjectName(QStringLiteral("account-erasure-open"));
    _open->setCursor(Qt::PointingHandCursor);
    connect(_open, &QPushButton::clicked, this, &AccountErasureSettingsCard::openDialog);
    // Left alignment keeps the button at its natural width; without it the column would stretch it
    // across the card.
    column->addWidget(_open, 0, Qt::AlignLeft);

    if (_viewModel) {
        connect(_viewModel, &AccountErasureViewModel::changed, this, &AccountErasureSettingsCard::showViewModel);
    }
    retranslate();
}

// The dialog is given the window as its context and not the card, so the card asks for its removal
// itself. deleteLater() waits for the event loop, and the QPointer is null if the dialog has
// already gone.
AccountErasureSettingsCard::~AccountErasureSettingsCard()
{
    if (_dialog) {
        _dialog->deleteLater();
    }
}

// Affects the card and the next dialog only. A dialog already open keeps the session it was built
// with.
void AccountErasureSettingsCard::setSession(std::optional<AuthSession> session)
{
    _session = std::move(session);
    showViewModel();
}

void AccountErasureSettingsCard::openDialog()
{
    // The QPointer clears itself when the dialog is destroyed, so it doubles as the check that
    // only one is open at a time.
    if (!_viewModel || !_session || _dialog || _viewModel->status() == AccountErasureStatus::Working) {
        return;
    }
    _dialog = new AccountErasureDialog(*_session, _viewModel, window());
    // The dialog is passed as a parameter and not captured. Coroutine parameters are copied into
    // the coroutine frame, while captures live in the lambda object, which is gone once
    // openDialog() returns and the coroutine is still waiting.
    auto run = [](AccountErasureDialog *opened) -> QCoro::Task<> {
        AwaitedDialog dialog(opened); // its text field goes with it
        co_await dialog.open();
    };
    detach(run(_dialog));
}

void AccountErasureSettingsCard::showViewModel()
{
    // The order of the tests matters: isConfigured() is reached only when the view model still
    // exists.
    setVisible(_session.has_value() && _viewModel && _viewModel->isConfigured());
    _open->setEnabled(_viewModel && _viewModel->status() != AccountErasureStatus::Working);
}

void AccountErasureSettingsCard::retranslate()
{
    _title->setText(localized(t::title));
    _text->setText(localized(t::text));
    _open->setText(localized(t::open));
    styleAsErrorButton(_open);
    showViewModel();
}

void AccountErasureSettingsCard::paintEvent(QPaintEvent *event)
{
    CardFrame::paintEvent(event);
    const AppTheme &theme = appTheme();
    const qreal radius = theme.metrics.cardRadius;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 leaves a thin rim of what the base class painted, so the outline is not
    // tinted over. The radius shrinks by the same 1 to keep the corners parallel: a card radius of
    // 12 would give 11.
    const QRectF body = bodyRect().adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(body, radius - 1, radius - 1);
    paintCoalWash(painter, shape, body);
    painter.fillPath(shape, withOpacity(theme.colors.errorContainer, cardTintOpacity));
}

// A palette change needs the full retranslate() as well, because the open button's colours are
// fixed text in its style sheet.
void AccountErasureSettingsCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        retranslate();
    }
    CardFrame::changeEvent(event);
}
