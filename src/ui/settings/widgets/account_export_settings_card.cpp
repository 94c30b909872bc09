/*
 * Shows the settings card that creates an account export, either complete or offline, and reports
 * how it went. A click asks the supplied function for the current session and starts the matching
 * view model task. The view model's changed signal then leads to showViewModel(), which sets the
 * progress ring, the buttons and the status panel from the current status. Behind the content the
 * card paints a radial colour wash, kept as a pixmap between paints.
 */
#include "ui/settings/widgets/account_export_settings_card.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/wrapping_label.h"
#include "ui/settings/texts/account_export_texts.h"
#include "ui/settings/view_models/account_export_view_model.h"
#include "ui/settings/widgets/account_export_mark.h"
#include "ui/settings/widgets/settings_card_header.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace t = texts::account_export;

namespace {

constexpr int progressDiameter = 22;
constexpr qreal washOpacity = 0.11;

// `key` becomes the object name. An empty `style` leaves the "buttonStyle" property unset, so the
// button keeps the default look.
QPushButton *button(QWidget *parent, const QString &key, const QString &style)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(key);
    if (!style.isEmpty()) {
        b->setProperty("buttonStyle", style);
    }
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The status panel's text for the view model's state; none while idle.
const Tr *statusText(const AccountExportViewModel &model)
{
    // Returning a pointer lets null mean that there is nothing to show, which hides the panel.
    // Failed leaves this switch and is resolved by its failure kind in the next one.
    switch (model.status()) {
    case AccountExportStatus::Idle:
        return nullptr;
    case AccountExportStatus::Working:
        return &t::working;
    case AccountExportStatus::Dismissed:
        return &t::dismissed;
    case AccountExportStatus::Saved:
        // Only a result that is present and marked "complete" gets the complete text; a missing
        // result is reported as incomplete.
        return model.lastResult() && model.lastResult()->completeness == u"complete" ? &t::savedComplete
                                                                                      : &t::savedIncomplete;
    case AccountExportStatus::Failed:
        break;
    }
    // A failure without a kind counts as the general Failed, so the panel still has a text.
    switch (model.failure().value_or(AccountExportFailureKind::Failed)) {
    case AccountExportFailureKind::AccountChanged:
        return &t::accountChanged;
    case AccountExportFailureKind::Authorization:
        return &t::authorization;
    case AccountExportFailureKind::Unavailable:
        return &t::unavailable;
    case AccountExportFailureKind::Failed:
        break;
    }
    return &t::failed;
}

} // namespace

AccountExportSettingsCard::AccountExportSettingsCard(AccountExportViewModel *viewModel,
                                                     std::function<std::optional<AuthSession>()> currentSession,
                                                     QWidget *parent)
    : CardFrame(parent)
    , _viewModel(viewModel)
    , _currentSession(std::move(currentSession))
{
    setObjectName(QStringLiteral("account-export-settings-card"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0); // the card's own padding
    column->setSpacing(m.spaceM);

    _mark = new AccountExportMark(AccountExportMark::defaultSize, this);
    _mark->setAccessibleName(QString());
    _mark->setAccessibleDescription(QString());
    const SettingsCardHeader header = makeSettingsCardHeader(this, _mark, "account-export-title");
    _title = header.title;
    _text = header.text;
    _progress = new CircularProgress(progressDiameter, this);
    _progress->setObjectName(QStringLiteral("account-export-progress"));
    _progress->hide();
    header.row->addWidget(_progress, 0, Qt::AlignTop);
    column->addLayout(header.row);

    // Shared by both buttons. Each connection holds its own copy of the lambda, since this local
    // one ends with the constructor. The connections use the card as context, so they end before
    // the captured `this` becomes invalid.
    const auto start = [this](bool complete) {
        if (!_viewModel || _viewModel->status() == AccountExportStatus::Working) {
            return;
        }
        // The session is asked for at the moment of the click, so the export uses the one current
        // then and not one from construction. An empty function is tested first, because calling
        // it would throw.
        const std::optional<AuthSession> session = _currentSession ? _currentSession() : std::nullopt;
        if (!session) {
            return;
        }
        if (complete) {
            // Only the complete export takes the name of the interface language. Neither task is
            // awaited; the outcome arrives through the changed signal.
            detach(_viewModel->createComplete(*session, Localization::instance().texts().localeName()));
        } else {
            detach(_viewModel->createOffline(*session));
        }
    };
    _complete = button(this, QStringLiteral("account-export-complete"), QString());
    connect(_complete, &QPushButton::clicked, this, [start] { start(true); });
    column->addWidget(_complete, 0, Qt::AlignLeft);
    _completeNote = wrappingLabel(this, TextStyle::BodySmall, TextTone::Variant);
    column->addWidget(_completeNote);
    _offline = button(this, QStringLiteral("account-export-offline"), QStringLiteral("text"));
    connect(_offline, &QPushButton::clicked, this, [start] { start(false); });
    column->addWidget(_offline, 0, Qt::AlignLeft);
    _offlineNote = wrappingLabel(this, TextStyle::BodySmall, TextTone::Variant);
    column->addWidget(_offlineNote);

    _statusPanel = new QWidget(this);
    _statusPanel->setObjectName(QStringLiteral("account-export-status-panel"));
    // Makes the plain widget paint the background that showViewModel() sets in its style sheet.
    _statusPanel->setAttribute(Qt::WA_StyledBackground);
    auto *panel = new QVBoxLayout(_statusPanel);
    panel->setContentsMargins(m.spaceM, m.spaceS, m.spaceM, m.spaceS);
    _status = wrappingLabel(_statusPanel, TextStyle::BodyMedium);
    _status->setObjectName(QStringLiteral("account-export-status"));
    panel->addWidget(_status);
    _statusPanel->hide();
    column->addWidget(_statusPanel);

    if (_viewModel) {
        connect(_viewModel, &AccountExportViewModel::changed, this, &AccountExportSettingsCard::showViewModel);
    }
    // Comes after all child widgets exist, because it fills them and then runs showViewModel().
    retranslate();
}

AccountExportSettingsCard::~AccountExportSettingsCard() = default;

void AccountExportSettingsCard::changeEvent(QEvent *event)
{
    CardFrame::changeEvent(event);
    // A new language needs all texts again, while a new palette or style only affects the status
    // panel's colours. showViewModel() sets a style sheet on that child panel, so it does not send
    // a StyleChange back to the card.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        showViewModel(); // the panel's colours follow the scheme
    }
}

void AccountExportSettingsCard::retranslate()
{
    _title->setText(localized(t::title));
    _text->setText(localized(t::text));
    _complete->setText(localized(t::createComplete));
    _completeNote->setText(localized(t::completeNote));
    _offline->setText(localized(t::createOffline));
    _offlineNote->setText(localized(t::offlineNote));
    showViewModel();
}

// Can be called at any time, as it works from the current status alone. Without a view model the
// card counts as idle: both buttons are disabled and the panel is hidden.
void AccountExportSettingsCard::showViewModel()
{
    const AccountExportStatus status = _viewModel ? _viewModel->status() : AccountExportStatus::Idle;
    const bool working = status == AccountExportStatus::Working;
    _progress->setVisible(working);
    _complete->setEnabled(_viewModel && !working);
    _offline->setEnabled(_viewModel && !working);

    const Tr *text = _viewModel ? statusText(*_viewModel) : nullptr;
    _statusPanel->setVisible(text != nullptr);
    if (!text) {
        // Emptying the label also means that the same message, coming up again after an idle
        // phase, is taken as new and announced.
        _status->clear();
        return;
    }
    const bool failed = status == AccountExportStatus::Failed;
    const ColorScheme &c = appTheme().colors;
    const QColor fill = failed ? c.errorContainer : c.surfaceContainerHighest;
    const QColor ink = failed ? c.onErrorContainer : c.onSurfaceVariant;
    _statusPanel->setProperty("failed", failed);
    // The selectors match the object names set in the constructor, so renaming either widget would
    // lose its colours. HexArgb puts the alpha first, for example "#80000000" for half-transparent
    // black, which is the order Qt style sheets read.
    _statusPanel->setStyleSheet(
        QStringLiteral("#account-export-status-panel { background: %1; border-radius: %2px; }"
                       " #account-export-status { color: %3; }")
            .arg(fill.name(QColor::HexArgb))
            .arg(appTheme().metrics.spaceM)
            .arg(ink.name(QColor::HexArgb)));
    const QString shown = localized(*text);
    // The changed signal may come several times with the same state; comparing first avoids
    // announcing the same message again.
    if (_status->text() != shown) {
        _status->setText(shown);
        if (isVisible()) {
            // A live region: the new state is announced.
            QAccessibleEvent alert(_status, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
}

// Returns the cached pixmap and redraws it only when pixel size, accent colour or device pixel
// ratio differ. A body of 300 by 200 at a ratio of 1.5 needs 450 by 300 pixels.
const QPixmap &AccountExportSettingsCard::wash()
{
    const ColorScheme &c = appTheme().colors;
    const QColor accent = c.tertiary.isValid() ? c.tertiary : c.secondary;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (bodyRect().size() * ratio).toSize();
    if (_wash.size() == pixels && _washColor == accent && _wash.devicePixelRatio() == ratio) {
        return _wash;
    }
    _washColor = accent;
    _wash = QPixmap(pixels);
    // With the ratio set, the painter below works in logical units, so the shapes use the body's
    // size and not the pixel count.
    _wash.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, and the area outside the rounded corners is never
    // painted, so it has to be cleared first.
    _wash.fill(Qt::transparent);
    const QSizeF size = bodyRect().size();
    QPainter painter(&_wash);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor inner = accent;
    inner.setAlphaF(washOpacity);
    // The outer stop is the same accent at zero alpha, so the wash fades out without shifting
    // towards another colour.
    QColor outer = accent;
    outer.setAlphaF(0);
    // The centre sits near the top-right corner. For a body of 300 by 200 it is at (264, 24), with
    // a radius of 0.72 * 300 = 216.
    QRadialGradient gradient(QPointF(size.width() * 0.88, size.height() * 0.12),
                             0.72 * std::max(size.width(), size.height()));
    gradient.setColorAt(0, inner);
    gradient.setColorAt(1, outer);
    QPainterPath shape;
    const qreal radius = appTheme().metrics.cardRadius;
    shape.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    painter.fillPath(shape, gradient);
    return _wash;
}

void AccountExportSettingsCard::paintEvent(QPaintEvent *event)
{
    // The base class paints first; the wash is translucent and has to lie over the card's
    // background.
    CardFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(bodyRect().topLeft(), wash());
}
