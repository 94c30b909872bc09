/*
 * Shows the synchronized devices with their loading and error states, and lets a person detach one
 * after confirming. The constructor builds the fixed parts once; showViewModel() then fills them
 * from the view model at the start, on its changed signal and on language or palette changes.
 * Device tiles are not updated in place but built anew on each such pass. Actions run the other
 * way: retry, closing the message and a confirmed detach only call the view model, and the card
 * redraws when changed arrives. Without a view model it shows the disabled state.
 */
#include "ui/settings/widgets/sync_devices_settings_card.h"

#include "core/async.h"
#include "core/settle.h"
#include "l10n/app_localizations.h"
#include "l10n/time_of_day.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/circular_progress.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/wrapping_label.h"
#include "ui/settings/texts/sync_devices_texts.h"
#include "ui/settings/view_models/sync_devices_view_model.h"
#include "ui/settings/widgets/sync_device_icons.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace t = texts::syncDevices;

namespace {

constexpr int headerMarkSize = 44; // the other account cards' mark
constexpr int headerIconSize = 23;
constexpr int headerProgressSize = 18;
constexpr int tileIconSize = 22;
// Also the size of the message's icons and of the progress ring laid over a detach button.
constexpr int buttonIconSize = 18;
constexpr int chipIconSize = 14;
constexpr int confirmDialogWidth = 420;

// The fixed size reserves the icon's room in the layout before a pixmap is set.
QLabel *iconLabel(QWidget *parent, int size)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    return label;
}

// The size is in logical pixels; the label's own pixel ratio is passed along so the icon can be
// painted for the screen it is on.
void setIcon(QLabel *label, SyncDeviceIcon icon, int size, const QColor &color)
{
    label->setPixmap(syncDeviceIcon(icon, size, color, label->devicePixelRatioF()).pixmap(size, size));
}

void setKitIcon(QLabel *label, KitIcon icon, int size, const QColor &color)
{
    label->setPixmap(kitIcon(icon, size, color, label->devicePixelRatioF()).pixmap(size, size));
}

// A status's body text and whether it offers a retry.
struct StatusBody
{
    const Tr *text;
    bool retry;
};

// A null text means the status has no sentence of its own: the loading row or the tiles stand in
// for it. The texts are returned by pointer and translated by the caller, so the mapping itself
// does not depend on the language.
StatusBody bodyOf(SyncDevicesStatus status)
{
    switch (status) {
    case SyncDevicesStatus::Disabled:
        return {&t::disabled, false};
    case SyncDevicesStatus::SignedOut:
        return {&t::signedOut, false};
    case SyncDevicesStatus::Loading:
    case SyncDevicesStatus::Loaded:
        return {nullptr, false};
    case SyncDevicesStatus::Empty:
        return {&t::empty, false};
    case SyncDevicesStatus::SignInRequired:
        return {&t::signInRequired, true};
    case SyncDevicesStatus::ReauthenticationRequired:
        return {&t::reauthenticationRequired, false};
    case SyncDevicesStatus::Forbidden:
        return {&t::forbidden, true};
    case SyncDevicesStatus::Unavailable:
        return {&t::unavailable, true};
    case SyncDevicesStatus::Failed:
        return {&t::failed, true};
    }
    // Reached only by a value outside the cases above. Leaving out a default lets compilers that
    // check enum switches report a status added later.
    return {nullptr, false};
}

// Null means there is no failure to show, which lets showActionMessage() fall back to the notice.
const Tr *failureText(SyncDeviceActionFailure failure)
{
    switch (failure) {
    case SyncDeviceActionFailure::None:
        return nullptr;
    case SyncDeviceActionFailure::SignInRequired:
        return &t::failureSignInRequired;
    case SyncDeviceActionFailure::Forbidden:
        return &t::failureForbidden;
    case SyncDeviceActionFailure::NotFound:
        return &t::failureNotFound;
    case SyncDeviceActionFailure::Unavailable:
        return &t::failureUnavailable;
    case SyncDeviceActionFailure::LocalIdentityRepairRequired:
        return &t::failureLocalIdentityRepairRequired;
    case SyncDeviceActionFailure::SecureSignOutIncomplete:
        return &t::failureSecureSignOutIncomplete;
    case SyncDeviceActionFailure::Failed:
        return &t::failureFailed;
    }
    return nullptr;
}

// Follows the same null convention as failureText(); with both null the message is hidden.
const Tr *noticeText(SyncDeviceActionNotice notice)
{
    switch (notice) {
    case SyncDeviceActionNotice::None:
        return nullptr;
    case SyncDeviceActionNotice::Revoked:
        return &t::revoked;
    case SyncDeviceActionNotice::AlreadyRevoked:
        return &t::alreadyRevoked;
    case SyncDeviceActionNotice::CurrentInstallationRevoked:
        return &t::currentInstallationRevoked;
    }
    return nullptr;
}

} // namespace

// Ignores case and gives the unknown label for an unmatched or empty name. The table holds the
// same six names as platformIcon(), so a platform added to one belongs in the other too, or its
// label and icon will disagree.
QString syncDevicePlatformLabel(const QString &platform)
{
    const QString name = platform.toLower();
    const struct
    {
        const char16_t *name;
        const Tr *label;
    } labels[] = {{u"windows", &t::windows}, {u"android", &t::android}, {u"ios", &t::ios},
                  {u"macos", &t::macos},     {u"linux", &t::linux},     {u"web", &t::web}};
    for (const auto &entry : labels) {
        if (name == entry.name) {
            return localized(*entry.label);
        }
    }
    return localized(t::unknown);
}

// A missing name and one made only of spaces count alike and fall back to the platform label plus
// suffix. A name of " Work PC " is shown as "Work PC".
QString syncDeviceTitle(const SyncDevice &device)
{
    const QString name = device.displayName.value_or(QString()).trimmed();
    return name.isEmpty() ? syncDevicePlatformLabel(device.platform) + localized(t::deviceSuffix) : name;
}

// The instant is converted to local time before it is split, so date and time belong to the same
// local day: 23:30 UTC on 31 May is shown as 1 June in a zone two hours ahead.
QString syncDeviceTime(const QDateTime &instant, bool use24HourClock)
{
    const QLocale locale = l10n().locale();
    const bool hu = locale.language() == QLocale::Hungarian;
    const QDateTime local = instant.toLocalTime();
    // Hungarian puts the year first; the other languages share the month-first order, with month
    // names from their own locale. 5 March 2024 reads "Mar 5, 2024" in English.
    const QString date =
        locale.toString(local.date(), hu ? QStringLiteral("yyyy. MMM d.") : QStringLiteral("MMM d, yyyy"));
    const QString time =
        time_of_day::format(local, use24HourClock ? time_of_day::Clock::TwentyFourHour : time_of_day::Clock::TwelveHour);
    return date + QStringLiteral(", ") + time;
}

bool systemUses24HourClock()
{
    return time_of_day::desktopClock() == time_of_day::Clock::TwentyFourHour;
}

SyncDevicesSettingsCard::SyncDevicesSettingsCard(SyncDevicesViewModel *viewModel, QWidget *parent)
    : CardFrame(parent)
    , _viewModel(viewModel)
{
    setObjectName(QStringLiteral("sync-devices-card"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spaceM);

    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceM);
    _headerIcon = iconLabel(this, headerMarkSize);
    _headerIcon->setObjectName(QStringLiteral("sync-devices-mark"));
    _headerIcon->setAlignment(Qt::AlignCenter);
    header->addWidget(_headerIcon, 0, Qt::AlignVCenter);
    _title = boldWrappingLabel(this, TextStyle::TitleMedium);
    _title->setObjectName(QStringLiteral("sync-devices-title"));
    header->addWidget(_title, 1, Qt::AlignVCenter);
    _headerProgress = new CircularProgress(headerProgressSize, this);
    _headerProgress->setObjectName(QStringLiteral("sync-devices-progress"));
    _headerProgress->hide();
    header->addWidget(_headerProgress, 0, Qt::AlignVCenter);
    column->addLayout(header);
    _note = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Variant);
    column->addWidget(_note);

    // The action message: the last revocation's failure or notice until closed.
    _message = new CardFrame(CardFrame::Variant::Filled, this);
    _message->setObjectName(QStringLiteral("sync-device-action-message"));
    _message->setPadding(m.spaceM);
    auto *messageRow = new QHBoxLayout(_message);
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->setSpacing(m.spaceS);
    _messageIcon = iconLabel(_message, buttonIconSize);
    messageRow->addWidget(_messageIcon, 0, Qt::AlignTop);
    _messageText = wrappingLabel(_message, TextStyle::BodyMedium);
    _messageText->setObjectName(QStringLiteral("sync-device-action-text"));
    messageRow->addWidget(_messageText, 1);
    _messageClose = new QToolButton(_message);
    _messageClose->setObjectName(QStringLiteral("sync-device-action-close"));
    _messageClose->setAutoRaise(true);
    _messageClose->setCursor(Qt::PointingHandCursor);
    // Only calls the view model; the message itself is hidden by showActionMessage() once neither
    // a failure nor a notice is left.
    connect(_messageClose, &QToolButton::clicked, this, [this] {
        if (_viewModel) {
            _viewModel->clearActionMessage();
        }
    });
    messageRow->addWidget(_messageClose, 0, Qt::AlignTop);
    _message->hide();
    column->addWidget(_message);

    _loadingRow = new QWidget(this);
    auto *loading = new QHBoxLayout(_loadingRow);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(m.spaceS);
    _loadingProgress = new CircularProgress(headerProgressSize, _loadingRow);
    loading->addWidget(_loadingProgress, 0, Qt::AlignVCenter);
    _loadingText = wrappingLabel(_loadingRow, TextStyle::BodyMedium, TextTone::Variant);
    loading->addWidget(_loadingText, 1, Qt::AlignVCenter);
    _loadingRow->hide();
    column->addWidget(_loadingRow);

    _bodyText = wrappingLabel(this, TextStyle::BodyMedium, TextTone::Variant);
    _bodyText->setObjectName(QStringLiteral("sync-devices-status"));
    column->addWidget(_bodyText);
    _retry = new QPushButton(this);
    _retry->setObjectName(QStringLiteral("sync-devices-retry"));
    _retry->setProperty("buttonStyle", QStringLiteral("outlined"));
    _retry->setCursor(Qt::PointingHandCursor);
    _retry->setIconSize(QSize(buttonIconSize, buttonIconSize));
    // A click handler cannot await, so what retry() returns is handed to detach() to run on its
    // own.
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (_viewModel) {
            detach(_viewModel->retry());
        }
    });
    auto *retryRow = new QHBoxLayout;
    retryRow->addWidget(_retry);
    // Keeps the button at its natural width instead of letting it fill the row.
    retryRow->addStretch(1);
    column->addLayout(retryRow);

    // One container for the tiles lets showViewModel() hide them together and rebuildTiles() empty
    // their layout without touching the rest of the column.
    _tiles = new QWidget(this);
    _tileLayout = new QVBoxLayout(_tiles);
    _tileLayout->setContentsMargins(0, 0, 0, 0);
    _tileLayout->setSpacing(m.spaceS);
    column->addWidget(_tiles);

    if (_viewModel) {
        connect(_viewModel, &SyncDevicesViewModel::changed, this, &SyncDevicesSettingsCard::showViewModel);
    }
    updateIcons();
    // The signal reports later changes only, so the present state is drawn once here. It needs the
    // widgets above to exist, as it uses them unchecked.
    showViewModel();
}

SyncDevicesSettingsCard::~SyncDevicesSettingsCard() = default;

// Derives the whole card from the current state and relies on nothing from the previous pass, so
// it can be called at any time after construction. Texts are set here rather than in the
// constructor, which is what makes a language change work.
void SyncDevicesSettingsCard::showViewModel()
{
    const SyncDevicesStatus status = _viewModel ? _viewModel->status() : SyncDevicesStatus::Disabled;
    _title->setText(localized(t::title));
    _note->setText(localized(t::note));
    _headerProgress->setVisible(status == SyncDevicesStatus::Loading);
    _loadingRow->setVisible(status == SyncDevicesStatus::Loading);
    _loadingText->setText(localized(t::loading));

    const StatusBody body = bodyOf(status);
    // The pointer serves as the condition: a null text hides the label.
    _bodyText->setVisible(body.text);
    if (body.text) {
        _bodyText->setText(localized(*body.text));
    }
    // The condition covers both tests before the choice is made. ReauthenticationRequired is named
    // because it is an error without a retry; Forbidden is red through its retry flag, while Empty
    // stays muted.
    setTextTone(_bodyText, body.retry || status == SyncDevicesStatus::ReauthenticationRequired ? TextTone::Error
                                                                                                 : TextTone::Variant);
    _retry->setVisible(body.retry);
    _retry->setText(localized(t::retry));

    showActionMessage();
    // Called for each status, not just Loaded: for the others it removes the tiles left from an
    // earlier list.
    rebuildTiles();
    _tiles->setVisible(status == SyncDevicesStatus::Loaded);
}

// A failure takes precedence over a notice when the view model holds both. The colours, icon and
// text are all set again on each call, so a failure can replace a notice in the same frame.
void SyncDevicesSettingsCard::showActionMessage()
{
    const Tr *failure = _viewModel ? failureText(_viewModel->failure()) : nullptr;
    const Tr *notice = _viewModel ? noticeText(_viewModel->notice()) : nullptr;
    const Tr *shown = failure ? failure : notice;
    // Uses the translation context of Qt's own standard button texts, so the word comes from Qt's
    // catalogue where one is loaded and stays English otherwise.
    _messageClose->setToolTip(QCoreApplication::translate("QPlatformTheme", "Close"));
    // The button shows only an icon, so assistive technology needs the name.
    _messageClose->setAccessibleName(_messageClose->toolTip());
    if (!shown) {
        _message->hide();
        // Emptying the text matters for the comparison below: the same message appearing again
        // later counts as changed and is announced again.
        _messageText->clear();
        return;
    }
    const ColorScheme &c = appTheme().colors;
    // One foreground colour, matched to the container chosen next, is shared by the icon, the
    // close button and the text.
    const QColor on = failure ? c.onErrorContainer : c.onSecondaryContainer;
    _message->setColor(failure ? CardColor::ErrorContainer : CardColor::SecondaryContainer);
    setKitIcon(_messageIcon, failure ? KitIcon::ErrorOutline : KitIcon::Check, buttonIconSize, on);
    _messageClose->setIcon(kitIcon(KitIcon::Close, buttonIconSize, on, devicePixelRatioF()));
    _messageText->setStyleSheet(QStringLiteral("color: %1;").arg(on.name()));
    const QString text = localized(*shown);
    // Compared before the text is replaced. When the view model signals an unrelated change while
    // a notice is still up, the texts are equal and no second alert is sent.
    const bool changedText = _messageText->text() != text;
    _messageText->setText(text);
    _message->show();
    // Sent after show(), so the label is already visible to assistive technology. A card that is
    // not on screen, as during construction, stays silent.
    if (changedText && isVisible()) {
        QAccessibleEvent alert(_messageText, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

// Empties the layout and builds one tile for each device, in the view model's order.
void SyncDevicesSettingsCard::rebuildTiles()
{
    // takeAt() passes ownership of the layout item to the caller, and deleting the item does not
    // delete its widget, so the two are released separately.
    while (QLayoutItem *item = _tileLayout->takeAt(0)) {
        if (QWidget *tile = item->widget()) {
            // Deletion waits for the event loop, so a tile whose button is still handling a click
            // is not destroyed under it. Hiding it at once keeps the old tile from showing beside
            // the new ones until then.
            tile->hide();
            tile->deleteLater();
        }
        delete item;
    }
    if (!_viewModel || _viewModel->status() != SyncDevicesStatus::Loaded) {
        return;
    }
    for (const SyncDeviceListItem &item : _viewModel->devices()) {
        _tileLayout->addWidget(tileFor(item));
    }
}

// Needs a view model, which rebuildTiles() has checked before calling. The tile is a snapshot: its
// texts, colours and button state are fixed here and change only when the tiles are built again.
// It is a child of _tiles, and the caller adds it to the layout.
QWidget *SyncDevicesSettingsCard::tileFor(const SyncDeviceListItem &item)
{
    const ThemeMetrics &m = appTheme().metrics;
    const ColorScheme &c = appTheme().colors;
    const qreal dpr = devicePixelRatioF();
    auto *tile = new CardFrame(CardFrame::Variant::Outlined, _tiles);
    tile->setObjectName(QStringLiteral("sync-device-") + item.semanticKey());
    tile->setPadding(m.spaceL);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.spaceM);

    auto *icon = iconLabel(tile, tileIconSize);
    setIcon(icon, platformIcon(item.device.platform), tileIconSize, c.primary);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *details = new QVBoxLayout;
    details->setSpacing(m.spaceXs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(m.spaceS);
    auto *title = boldWrappingLabel(tile, TextStyle::TitleSmall);
    title->setObjectName(QStringLiteral("sync-device-title"));
    title->setText(syncDeviceTitle(item.device));
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    if (item.isCurrent) {
        // A compact chip: a pin and "This installation" in secondary container colours.
        auto *chip = new QLabel(tile);
        chip->setObjectName(QStringLiteral("sync-device-current"));
        chip->setTextFormat(Qt::PlainText);
        const QIcon pin = syncDeviceIcon(SyncDeviceIcon::LocationPin, chipIconSize, c.onSecondaryContainer, dpr);
        chip->setText(localized(t::thisInstallation));
        chip->setAccessibleName(localized(t::thisInstallation));
        auto *chipBox = new QWidget(tile);
        chipBox->setObjectName(QStringLiteral("sync-device-current-chip"));
        // Has the widget's background drawn from the style sheet set next, rounded corners
        // included.
        chipBox->setAttribute(Qt::WA_StyledBackground);
        // The name selector limits the background to the box itself, while the QLabel rule reaches
        // the labels inside it.
        chipBox->setStyleSheet(QStringLiteral("#sync-device-current-chip { background: %1; border-radius: 8px; }"
                                              "QLabel { color: %2; }")
                                   .arg(c.secondaryContainer.name(), c.onSecondaryContainer.name()));
        auto *chipRow = new QHBoxLayout(chipBox);
        chipRow->setContentsMargins(m.spaceS, 2, m.spaceS, 2);
        chipRow->setSpacing(m.spaceXs);
        auto *pinLabel = iconLabel(chipBox, chipIconSize);
        pinLabel->setPixmap(pin.pixmap(chipIconSize, chipIconSize));
        // Moved from the tile into the box, so that the box's QLabel rule applies to its text.
        chip->setParent(chipBox);
        setTextStyle(chip, TextStyle::LabelMedium);
        chipRow->addWidget(pinLabel);
        chipRow->addWidget(chip);
        titleRow->addWidget(chipBox, 0, Qt::AlignVCenter);
    }
    // Takes the spare width, so the chip stays next to the title instead of drifting to the far
    // edge.
    titleRow->addStretch(1);
    details->addLayout(titleRow);

    // Read once, so both times on the tile use the same clock.
    const bool use24Hour = systemUses24HourClock();
    const QStringList lines{syncDevicePlatformLabel(item.device.platform),
                            localized(t::added) + syncDeviceTime(item.device.createdAt, use24Hour),
                            localized(t::lastActive) + syncDeviceTime(item.device.updatedAt, use24Hour)};
    // Paired with the lines by index; a line added above needs a name here, or the loop reads past
    // the end of this list.
    const QStringList keys{QStringLiteral("sync-device-platform"), QStringLiteral("sync-device-added"),
                           QStringLiteral("sync-device-last-active")};
    for (int i = 0; i < lines.size(); ++i) {
        auto *line = wrappingLabel(tile, TextStyle::BodySmall, TextTone::Variant);
        line->setObjectName(keys[i]);
        line->setText(lines[i]);
        details->addWidget(line);
    }
    row->addLayout(details, 1);

    const bool revokingThis = _viewModel->revokingItem() == item;
    auto *detachButton = new QPushButton(localized(t::detach), tile);
    detachButton->setObjectName(QStringLiteral("detach-device-") + item.semanticKey());
    detachButton->setProperty("buttonStyle", QStringLiteral("outlined"));
    detachButton->setCursor(Qt::PointingHandCursor);
    detachButton->setIconSize(QSize(buttonIconSize, buttonIconSize));
    // One revocation at a time: while one runs, the buttons of all tiles are disabled, and the
    // progress ring marks the tile concerned.
    detachButton->setEnabled(!_viewModel->isRevoking());
    if (revokingThis) {
        auto *progress = new CircularProgress(buttonIconSize, detachButton);
        progress->setObjectName(QStringLiteral("sync-device-revoking"));
        // No layout manages the ring inside the button, so it is centred by hand: a button 40 high
        // puts it at (40 - 18) / 2 = 11 from the top.
        progress->move(m.spaceL, (detachButton->sizeHint().height() - buttonIconSize) / 2);
        // An empty icon of the same size keeps its room beside the label, so the text does not
        // slide under the ring.
        detachButton->setIcon(paintedIcon(buttonIconSize, dpr, [](QPainter &, qreal) {}));
    } else {
        detachButton->setIcon(syncDeviceIcon(SyncDeviceIcon::LinkOff, buttonIconSize, c.primary, dpr));
    }
    // The item is captured by value, because the click may come long after the view model's list
    // has been replaced.
    connect(detachButton, &QPushButton::clicked, this, [this, item] { confirmAndRevoke(item); });
    row->addWidget(detachButton, 0, Qt::AlignVCenter);
    return tile;
}

// Asks for confirmation and revokes the device only on a yes. The work runs as a coroutine, so
// this returns while the dialog may still be open.
void SyncDevicesSettingsCard::confirmAndRevoke(const SyncDeviceListItem &item)
{
    if (!_viewModel || _viewModel->isRevoking()) {
        return;
    }
    // The lambda captures nothing and takes what it needs as parameters: a coroutine keeps copies
    // of its value parameters, but not of the lambda's captures, and this local lambda is gone
    // once the function returns. The QPointer turns null if the card is destroyed while the dialog
    // is open.
    auto ask = [](QPointer<SyncDevicesSettingsCard> self, SyncDeviceListItem item) -> QCoro::Task<> {
        // A named local: g++ 12 destroys a braced temporary of an awaited call twice.
        const ConfirmationTexts question{QStringLiteral("sync-device-detach-dialog"),
                                         localized(t::confirmTitle),
                                         localized(item.isCurrent ? t::confirmCurrent : t::confirmOther),
                                         QStringLiteral("sync-device-detach-cancel"),
                                         localized(t::cancel),
                                         QStringLiteral("sync-device-detach-confirm"),
                                         localized(t::confirm)};
        auto asking = co_await settle(self, confirmInOverlay(self->window(), question, confirmDialogWidth));
        // The order matters: self is used only after gone() is ruled out and the answer is yes.
        // The view model is checked again, since it was last looked at before the dialog opened.
        if (asking.gone() || !asking.take() || !self->_viewModel) {
            co_return;
        }
        // A failure to cancel the favorites pause is already shown as the
        // card's failure; nothing more can be done here.
        detach(self->_viewModel->revoke(item), [](std::exception_ptr) {});
    };
    detach(ask(QPointer<SyncDevicesSettingsCard>(this), item));
}

// Repaints the fixed icons, whose pixmaps carry the theme colour they were drawn with. The message
// and tile icons are not handled here, as showViewModel() draws them again.
void SyncDevicesSettingsCard::updateIcons()
{
    const ColorScheme &c = appTheme().colors;
    // A devices icon on a secondary container circle, like the account card's mark.
    _headerIcon->setStyleSheet(QStringLiteral("#sync-devices-mark { background: %1; border-radius: %2px; }")
                                   .arg(c.secondaryContainer.name())
                                   .arg(headerMarkSize / 2));
    // The 23-pixel icon is centred in the 44-pixel label, whose corner radius of 44 / 2 = 22 makes
    // the background a circle.
    setIcon(_headerIcon, SyncDeviceIcon::Devices, headerIconSize, c.onSecondaryContainer);
    _retry->setIcon(kitIcon(KitIcon::Refresh, buttonIconSize, c.primary, devicePixelRatioF()));
}

// A new language needs only the texts set again. A new palette also needs the icons, and
// showViewModel() as well, because the message and the tiles hold colours taken from the theme
// when they were made.
void SyncDevicesSettingsCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        showViewModel();
    } else if (event->type() == QEvent::PaletteChange) {
        updateIcons();
        showViewModel();
    }
    // Passed on for each event type, so CardFrame can still react to the changes handled above.
    CardFrame::changeEvent(event);
}
