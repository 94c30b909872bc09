#pragma once

#include "ui/core/widgets/card_frame.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

class CircularProgress;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SyncDevicesViewModel;
struct SyncDevice;
struct SyncDeviceListItem;

// The platform's label in the interface language (the name in any case).
QString syncDevicePlatformLabel(const QString &platform);
// The trimmed display name, else the platform label and " device".
QString syncDeviceTitle(const SyncDevice &device);
// A UTC instant in local time: the language's medium date, ", ", the time of
// day on a 24-hour or a 12-hour clock.
QString syncDeviceTime(const QDateTime &instant, bool use24HourClock);
// Whether the system's locale writes the time of day on a 24-hour clock.
bool systemUses24HourClock();

// The settings card of the account's synchronization devices
// ("sync-devices-card"): the header, the action message
// ("sync-device-action-message"), and the body of the view model's status:
// a text with an optional retry ("sync-devices-retry"), or one tile per
// device, each with its "detach-device-<semantic key>" button, which asks
// before it revokes.
class SyncDevicesSettingsCard : public CardFrame
{
    Q_OBJECT
public:
    explicit SyncDevicesSettingsCard(SyncDevicesViewModel *viewModel, QWidget *parent = nullptr);
    ~SyncDevicesSettingsCard() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void showViewModel();
    void showActionMessage();
    void rebuildTiles();
    QWidget *tileFor(const SyncDeviceListItem &item);
    void confirmAndRevoke(const SyncDeviceListItem &item);
    void updateIcons();

    QPointer<SyncDevicesViewModel> _viewModel;
    QLabel *_headerIcon = nullptr;
    QLabel *_title = nullptr;
    CircularProgress *_headerProgress = nullptr;
    QLabel *_note = nullptr;
    CardFrame *_message = nullptr;
    QLabel *_messageIcon = nullptr;
    QLabel *_messageText = nullptr;
    QToolButton *_messageClose = nullptr;
    QWidget *_loadingRow = nullptr;
    CircularProgress *_loadingProgress = nullptr;
    QLabel *_loadingText = nullptr;
    QLabel *_bodyText = nullptr;
    QPushButton *_retry = nullptr;
    QWidget *_tiles = nullptr;
    QVBoxLayout *_tileLayout = nullptr;
};
