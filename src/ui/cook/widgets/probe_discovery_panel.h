#pragma once

#include "domain/models/temperature_probe.h"
#include "ui/cook/view_models/probe_monitor_snapshot.h"
#include "ui/cook/widgets/cook_widget_parts.h"

#include <QList>

#include <optional>

class ProbeSignalMark;
class QPushButton;
class QVBoxLayout;

// The Bluetooth probes panel: status line by permission and scanning, the
// search buttons, one tile per discovered device and, with diagnostics, the
// device-validation card. Every button but "Copy validation report" is off
// while a call runs. The owner shows it only where discovery works.
class ProbeDiscoveryPanel : public TintedPanel
{
    Q_OBJECT
public:
    explicit ProbeDiscoveryPanel(QWidget *parent = nullptr);

    void setState(const ProbeDiscoveryState &state);

    // Puts `report` on the clipboard and, while `context` exists, says so in
    // a message bar over it. Nothing without a report.
    static void copyReport(QWidget *context, const std::optional<QString> &report);

    // "SDK ready · Bluetooth on · 3 data events".
    static QString runtimeLine(const TemperatureProbeDiscoveryDiagnostics &diagnostics);

Q_SIGNALS:
    void startDiscoveryRequested();
    void stopDiscoveryRequested();
    void openSettingsRequested();
    void assignRequested(const QString &deviceId);
    void unassignRequested(const QString &deviceId);
    void copyReportRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void rebuildDevices();

    ProbeDiscoveryState _state;
    QLabel *_title = nullptr;
    QLabel *_line = nullptr;
    ToneLabel *_status = nullptr;
    QPushButton *_settings = nullptr;
    QPushButton *_stop = nullptr;
    QPushButton *_find = nullptr;
    QLabel *_empty = nullptr;
    QVBoxLayout *_devices = nullptr;
    QList<QWidget *> _deviceWidgets;
    QWidget *_diagnostics = nullptr;
};
