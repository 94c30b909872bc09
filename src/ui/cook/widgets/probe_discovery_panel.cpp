/*
 * Shows the search for Bluetooth probes and turns clicks into signals; it starts no scan and
 * assigns no device itself. setState stores the state, refreshes the fixed labels and buttons
 * through retranslate, and lets rebuildDevices replace the device tiles and the diagnostics card
 * when their input has changed. The fixed widgets live as long as the panel, while those in
 * _deviceWidgets are deleted and built anew, so a pointer to one of them must not be kept across
 * updates. A language change runs both steps whatever the state.
 */
#include "ui/cook/widgets/probe_discovery_panel.h"

#include "ui/cook/view_models/cook_formatting.h"
#include "ui/cook/widgets/cook_pictograms.h"
#include "ui/cook/widgets/cook_widget_texts.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/message_bar.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace t = texts::cookWidgets;
using Permission = TemperatureProbeDiscoveryPermissionState;

namespace {

// Scanning matters only once permission is granted; the other states name the obstacle instead.
// Unsupported shares the text of NotDetermined.
const Tr &statusText(Permission permission, bool scanning)
{
    switch (permission) {
    case Permission::Granted:
        return scanning ? t::statusScanning : t::statusStopped;
    case Permission::Denied:
        return t::statusDenied;
    case Permission::PermanentlyDenied:
        return t::statusPermanentlyDenied;
    case Permission::BluetoothOff:
        return t::statusBluetoothOff;
    case Permission::NotDetermined:
    case Permission::Unsupported:
        break;
    }
    return t::statusNotDetermined;
}

// One discovered device.
QWidget *deviceTile(const TemperatureProbeDeviceCandidate &device, const ProbeDiscoveryState &state,
                    ProbeDiscoveryPanel *panel)
{
    // Without an active session no device counts as assigned, and the tile then offers to use the
    // probe.
    const bool assigned = !state.activeSessionId.isEmpty() && device.isAssignedToSession(state.activeSessionId);
    auto *tile = new TintedPanel(CookTone::Variant, 0.0, 0.25, panel);
    if (assigned) {
        tile->setPrimaryContainer(0.46);
    }
    // The tile is named after device.key(), but its button after deviceId, the value that the
    // assign and unassign signals carry.
    tile->setObjectName(QStringLiteral("cook-probe-device-") + device.key());
    tile->setProperty("assigned", assigned);
    const ThemeMetrics &m = appTheme().metrics;
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(m.spaceM, m.spaceS, m.spaceM, m.spaceS);
    row->setSpacing(m.spaceM);
    const QString signal = probeSignalLabel(device.signalStrengthDbm());
    row->addWidget(new ProbeSignalMark(signal, assigned ? CookTone::Primary : CookTone::Tertiary, tile), 0,
                   Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel *name = cookText(TextStyle::TitleSmall, tile, device.deviceName());
    column->addWidget(name);
    column->addWidget(cookText(TextStyle::BodyMedium, tile, localized(t::deviceLine).arg(signal)));
    // Without a battery label the line is left out altogether, so the column has no gap. Only Low
    // gets the error tone.
    if (const std::optional<QString> battery = probeBatteryLabel(device.batteryState())) {
        auto *label = new ToneLabel(
            TextStyle::BodyMedium,
            device.batteryState() == TemperatureProbeBatteryState::Low ? CookTone::Error : CookTone::Normal, tile);
        label->setText(*battery);
        column->addWidget(label);
    }
    const QString deviceId = device.deviceId();
    QPushButton *action = cookButton(
        (assigned ? QStringLiteral("cook-probe-unassign-") : QStringLiteral("cook-probe-assign-")) + deviceId,
         assigned ? QStringLiteral("outlined") : QStringLiteral("tonal"), tile);
    action->setText(localized(assigned ? t::removeFromCook : t::useForCook));
    action->setEnabled(!state.isManagingProbe);
    // Device id and assignment are captured by value, because the `device` reference belongs to a
    // list that the next state replaces. The click therefore asks for what the button said when it
    // was built: an assigned tile emits unassignRequested, another one assignRequested.
    QObject::connect(action, &QPushButton::clicked, panel, [panel, assigned, deviceId] {
        if (assigned) {
            Q_EMIT panel->unassignRequested(deviceId);
        } else {
            Q_EMIT panel->assignRequested(deviceId);
        }
    });
    column->addWidget(action, 0, Qt::AlignLeft);
    if (assigned) {
        auto *note = new ToneLabel(TextStyle::LabelLarge, CookTone::Primary, tile);
        note->setText(localized(t::assigned));
        column->addWidget(note);
    }
    row->addLayout(column, 1);
    return tile;
}

} // namespace

ProbeDiscoveryPanel::ProbeDiscoveryPanel(QWidget *parent)
    : TintedPanel(CookTone::Variant, 0.06, 0.2, parent)
{
    setObjectName(QStringLiteral("cook-probe-discovery"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.spaceL, m.spaceL, m.spaceL, m.spaceL);
    layout->setSpacing(m.spaceS);
    _title = cookText(TextStyle::TitleMedium, this);
    layout->addWidget(_title);
    _line = cookText(TextStyle::BodyMedium, this);
    setTextTone(_line, TextTone::Variant);
    layout->addWidget(_line);
    _status = new ToneLabel(TextStyle::BodyMedium, CookTone::Normal, this);
    _status->setObjectName(QStringLiteral("cook-probe-discovery-status"));
    layout->addWidget(_status);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(m.spaceS);
    _settings = cookButton(QStringLiteral("cook-probe-open-settings"), QStringLiteral("outlined"), this);
    _stop = cookButton(QStringLiteral("cook-probe-stop-discovery"), QStringLiteral("outlined"), this);
    _find = cookButton(QStringLiteral("cook-probe-start-discovery"), QStringLiteral("tonal"), this);
    connect(_settings, &QPushButton::clicked, this, &ProbeDiscoveryPanel::openSettingsRequested);
    connect(_stop, &QPushButton::clicked, this, &ProbeDiscoveryPanel::stopDiscoveryRequested);
    connect(_find, &QPushButton::clicked, this, &ProbeDiscoveryPanel::startDiscoveryRequested);
    buttons->addWidget(_settings);
    buttons->addWidget(_stop);
    buttons->addWidget(_find);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    _empty = cookText(TextStyle::BodyMedium, this);
    _empty->setObjectName(QStringLiteral("cook-probe-discovery-empty"));
    layout->addWidget(_empty);
    _devices = new QVBoxLayout;
    _devices->setSpacing(m.spaceS);
    layout->addLayout(_devices);
    // Gives the labels their texts and sets the visibility of the buttons from the default state,
    // so the panel is complete before the first setState.
    retranslate();
}

void ProbeDiscoveryPanel::setState(const ProbeDiscoveryState &state)
{
    // Has to be worked out before _state is overwritten, or it would compare the new state with
    // itself. The three values compared are the ones deviceTile reads. An empty widget list never
    // counts as the same, so a state equal to the default one still gets its tiles built.
    const bool same = state.snapshot == _state.snapshot && state.activeSessionId == _state.activeSessionId
                      && state.isManagingProbe == _state.isManagingProbe && !_deviceWidgets.isEmpty();
    _state = state;
    retranslate();
    // Skipping the rebuild for an equal state keeps the existing tiles, and with them things like
    // the keyboard focus on a tile's button.
    if (!same) {
        rebuildDevices();
    }
}

// Refreshes the fixed part only. Tiles and diagnostics card get their texts when they are built,
// so new texts for them need rebuildDevices.
void ProbeDiscoveryPanel::retranslate()
{
    const Permission permission = _state.snapshot.permissionState;
    const bool scanning = _state.snapshot.isScanning;
    _title->setText(localized(t::discoveryTitle));
    _line->setText(localized(t::discoveryLine));
    _status->setText(localized(statusText(permission, scanning)));
    _status->setTone(permission == Permission::PermanentlyDenied ? CookTone::Error : CookTone::Normal);
    _settings->setText(localized(t::openSettings));
    // Settings are offered for PermanentlyDenied alone; with Denied the user still has the search
    // button.
    _settings->setVisible(permission == Permission::PermanentlyDenied);
    _stop->setText(localized(t::stopSearch));
    // Stop and find swap places by the scanning flag alone: exactly one of the two is shown,
    // whatever the permission.
    _stop->setVisible(scanning);
    _find->setText(localized(t::findProbes));
    _find->setVisible(!scanning);
    for (QPushButton *button : {_settings, _stop, _find}) {
        button->setEnabled(!_state.isManagingProbe);
    }
    _empty->setText(localized(t::noDevice));
    // An empty list means "no device" only once permission is granted. Before that the status line
    // already gives the reason, and this text would mislead.
    _empty->setVisible(_state.snapshot.devices.empty() && permission == Permission::Granted);
}

// Joins three facts with middle dots. An unbound service, an unset Bluetooth flag and a count of 0
// give the waiting, unchecked and no-events texts.
QString ProbeDiscoveryPanel::runtimeLine(const TemperatureProbeDiscoveryDiagnostics &diagnostics)
{
    const TemperatureProbeDiscoveryDiagnostics::Fields &f = diagnostics.fields();
    const QString sdk = localized(f.isServiceBound ? t::sdkReady : t::sdkWaiting);
    // The optional has three cases: unset means not checked yet, which must not read as Bluetooth
    // being off.
    const QString bluetooth = !f.isBluetoothEnabled.has_value() ? localized(t::bluetoothUnchecked)
                              : *f.isBluetoothEnabled           ? localized(t::bluetoothOn)
                                                                : localized(t::bluetoothUnavailable);
    const QString events =
        f.dataEventCount == 0 ? localized(t::noDataEvents) : localizedCount(t::dataEvents, f.dataEventCount);
    return sdk + QStringLiteral(" · ") + bluetooth + QStringLiteral(" · ") + events;
}

// Replaces everything below the fixed part: first a tile per device in snapshot order, then the
// diagnostics card if there are diagnostics.
void ProbeDiscoveryPanel::rebuildDevices()
{
    // Deleting a widget also takes it out of its layout, so _devices needs no clean-up of its own.
    // The list must be cleared with it, or the next rebuild would delete the same pointers again.
    qDeleteAll(_deviceWidgets);
    _deviceWidgets.clear();
    for (const TemperatureProbeDeviceCandidate &device : _state.snapshot.devices) {
        QWidget *tile = deviceTile(device, _state, this);
        _devices->addWidget(tile);
        _deviceWidgets.append(tile);
    }
    if (!_state.snapshot.diagnostics) {
        return;
    }
    const TemperatureProbeDiscoveryDiagnostics::Fields &f = _state.snapshot.diagnostics->fields();
    auto *card = new TintedPanel(CookTone::Secondary, 0.08, 0.3, this);
    card->setObjectName(QStringLiteral("cook-probe-diagnostics"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(m.spaceM, m.spaceM, m.spaceM, m.spaceM);
    layout->setSpacing(m.spaceXs);
    layout->addWidget(cookText(TextStyle::TitleSmall, card, localized(t::validationTitle)));
    layout->addWidget(
        cookText(TextStyle::BodyMedium, card, localized(t::adapterLine).arg(f.adapterVersion, f.platformVersion)));
    QLabel *runtime = cookText(TextStyle::BodyMedium, card, runtimeLine(*_state.snapshot.diagnostics));
    runtime->setObjectName(QStringLiteral("cook-probe-diagnostics-runtime"));
    layout->addWidget(runtime);
    QLabel *note = cookText(TextStyle::BodySmall, card, localized(t::validationNote));
    setTextTone(note, TextTone::Variant);
    layout->addWidget(note);
    QPushButton *copy = cookButton(QStringLiteral("cook-probe-copy-diagnostics"), QStringLiteral("outlined"), card);
    copy->setText(localized(t::copyReport));
    connect(copy, &QPushButton::clicked, this, &ProbeDiscoveryPanel::copyReportRequested);
    layout->addWidget(copy, 0, Qt::AlignLeft);
    _devices->addWidget(card);
    // Kept in the same list as the tiles so that the next rebuild removes the card too. With
    // diagnostics the list is therefore not empty even when no device was found.
    _deviceWidgets.append(card);
}

void ProbeDiscoveryPanel::copyReport(QWidget *context, const std::optional<QString> &report)
{
    if (!report) {
        return;
    }
    // Setting the clipboard notifies listeners, and one of them could delete the context widget;
    // the guard turns null in that case. A null context still copies the report and merely skips
    // the message.
    const QPointer<QWidget> guard(context);
    QGuiApplication::clipboard()->setText(*report);
    if (guard) {
        MessageBar::showMessage(guard->window(), localized(t::reportCopied));
    }
}

void ProbeDiscoveryPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Both calls are needed, since the tiles and the card hold texts translated when they were
        // built.
        retranslate();
        rebuildDevices();
    }
    TintedPanel::changeEvent(event);
}
