/*
 * Drives SyncDevicesViewModel through loading, account changes and revocations against a fake
 * device service and a fake sign-in gateway. The service and the callbacks append to one shared
 * log, so a test can compare the order of steps across both. The fixture gives alice and bob
 * different inventories, and initialized() loads the signed-in account's list and empties the log,
 * which leaves the entries the test itself causes. Where the order of a request, a session change
 * or a disposal matters, a closed Gate holds the service's answer until the test opens it.
 */
#include "ui/settings/view_models/sync_devices_view_model.h"

#include "data/services/sync/devices/device_revocation_errors.h"
#include "data/services/sync/http/favorite_sync_errors.h"
#include "fake_device_management_service.h"

#include "support/fake_auth_gateway.h"
#include "support/task_helpers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

SyncDevice deviceOf(const QString &id, const QString &platform = QStringLiteral("linux"))
{
    return SyncDevice{id, platform, std::nullopt, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC),
                      QDateTime::fromSecsSinceEpoch(1'700'050'000, Qt::UTC)};
}

// In alice's inventory this id is the other device, in bob's it is the current one.
const QString laptop = QStringLiteral("6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a0b");

class SyncDevicesViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The id after the list names the current installation. The tests rely on the order here:
        // laptop is devices()[0] and thisInstallation is devices()[1].
        service->inventories.insert(alice.accountScopeKey(),
                                    {{deviceOf(laptop), deviceOf(thisInstallation)}, thisInstallation});
        service->inventories.insert(bob.accountScopeKey(), {{deviceOf(laptop, QStringLiteral("web"))}, laptop});
        gateway->setSession(alice);
    }

    // The favorites and sign-in steps as the settings screen supplies them,
    // each written to the service's log; the sign-out ends the session.
    SyncDeviceRevocationCallbacks callbacks()
    {
        QStringList &log = service->log;
        return SyncDeviceRevocationCallbacks{
            .onPrepareCurrentRevocation = [&log](AuthSession) -> QCoro::Task<> {
                log << QStringLiteral("pause");
                co_return;
            },
            .onConfirmCurrentRevocation = [&log] { log << QStringLiteral("confirm"); },
            .onCancelCurrentRevocation = [&log] { log << QStringLiteral("cancel"); },
            .onSignOutAfterCurrentRevocation = [this, &log](AuthSession) -> QCoro::Task<> {
                log << QStringLiteral("sign out");
                // The session ends before any failure is thrown, so both can happen in one
                // sign-out: with the flag off and finishingFailure set, the model ends up signed
                // out and still has a failure to report.
                if (!signOutKeepsSession) {
                    gateway->setSession(std::nullopt);
                }
                if (finishingFailure) {
                    std::rethrow_exception(finishingFailure);
                }
                co_return;
            },
            .onCompleteAfterOwnerSwitch = [&log](AuthSession owner) -> QCoro::Task<> {
                // The subject shows whose identity is replaced, which matters once another account
                // has signed in.
                log << QStringLiteral("replace ") + owner.subject;
                co_return;
            },
        };
    }

    // The callbacks read signOutKeepsSession and finishingFailure when they run, so a test may
    // still set both after this returns. The log is cleared to drop the load that initialize()
    // makes.
    std::unique_ptr<SyncDevicesViewModel> initialized()
    {
        auto model = std::make_unique<SyncDevicesViewModel>(service, gateway, callbacks());
        runTask(model->initialize());
        service->log.clear();
        return model;
    }

    static const SyncDeviceListItem &itemOf(const SyncDevicesViewModel &model, const QString &id)
    {
        for (const SyncDeviceListItem &item : model.devices()) {
            if (item.device.deviceId == id) {
                return item;
            }
        }
        throw std::logic_error("not listed");
    }

    std::shared_ptr<FakeDeviceManagementService> service = std::make_shared<FakeDeviceManagementService>();
    std::shared_ptr<FakeAuthGateway> gateway = std::make_shared<FakeAuthGateway>();
    AuthSession alice = sessionOf(QStringLiteral("alice"));
    AuthSession bob = sessionOf(QStringLiteral("bob"));
    bool signOutKeepsSession = false;
    // Null means that the sign-out step succeeds.
    std::exception_ptr finishingFailure;
};

TEST_F(SyncDevicesViewModelTest, IsDisabledWithoutAConfiguredServiceOrGatewayAndAsksNothing)
{
    SyncDevicesViewModel withoutService(std::make_shared<DisabledDeviceManagementService>(), gateway);
    runTask(withoutService.initialize());
    SyncDevicesViewModel withoutGateway(service, std::make_shared<DisabledAuthGateway>());
    runTask(withoutGateway.initialize());
    runTask(withoutGateway.retry());

    EXPECT_EQ(withoutService.status(), SyncDevicesStatus::Disabled);
    EXPECT_EQ(withoutGateway.status(), SyncDevicesStatus::Disabled);
    EXPECT_TRUE(service->log.isEmpty());
}

TEST_F(SyncDevicesViewModelTest, ListsTheOwnersDevicesMarkingThisInstallationAndMapsEachLoadFailure)
{
    const auto model = initialized();

    ASSERT_EQ(model->status(), SyncDevicesStatus::Loaded);
    ASSERT_EQ(model->devices().size(), 2);
    EXPECT_EQ(model->devices()[0].device.deviceId, laptop);
    EXPECT_FALSE(model->devices()[0].isCurrent);
    EXPECT_TRUE(model->devices()[1].isCurrent);
    EXPECT_EQ(model->devices()[1].semanticKey(), u"106d7d75e22ef6ad3685fe1cb32effe16e0343941b501edd8eb78a129d305e19");

    // Failed takes three different causes: an unreadable answer, a missing configuration met
    // during a load, and a plain StateError. Disabled is not among the results, as it belongs to a
    // disabled service or gateway rather than to a failed load.
    const struct
    {
        std::exception_ptr failure;
        SyncDevicesStatus status;
    } cases[] = {
        {std::make_exception_ptr(FavoriteSyncUnauthenticated()), SyncDevicesStatus::SignInRequired},
        {std::make_exception_ptr(FavoriteSyncForbidden(QStringLiteral("no"), 403)), SyncDevicesStatus::Forbidden},
        {std::make_exception_ptr(FavoriteSyncDeviceRevoked(QStringLiteral("gone"), 410)),
         SyncDevicesStatus::ReauthenticationRequired},
        {std::make_exception_ptr(FavoriteSyncUnavailable(QStringLiteral("timed out"))), SyncDevicesStatus::Unavailable},
        {std::make_exception_ptr(FavoriteSyncProtocolException(QStringLiteral("bad"))), SyncDevicesStatus::Failed},
        {std::make_exception_ptr(DeviceManagementNotConfigured()), SyncDevicesStatus::Failed},
        {std::make_exception_ptr(StateError(QStringLiteral("store"))), SyncDevicesStatus::Failed},
    };
    // One model runs through the rows, so each load starts from the state the last one left. The
    // first row starts with two devices listed and so shows that a failure empties the list.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.status));
        service->loadFailure = c.failure;
        runTask(model->retry());
        EXPECT_EQ(model->status(), c.status);
        EXPECT_TRUE(model->devices().isEmpty());
    }

    // A load that succeeds without a single device gives Empty, and it also replaces the failure
    // of the last row.
    service->loadFailure = nullptr;
    service->inventories[alice.accountScopeKey()].devices.clear();
    runTask(model->retry());
    EXPECT_EQ(model->status(), SyncDevicesStatus::Empty);

    // Nothing runs between the change and the check, so the model has to take up the sign-out
    // within setSession().
    gateway->setSession(std::nullopt);
    EXPECT_EQ(model->status(), SyncDevicesStatus::SignedOut);
}

TEST_F(SyncDevicesViewModelTest, ALateListOfThePreviousAccountIsDropped)
{
    const auto model = initialized();
    Gate gate;
    // Holds the reload for alice inside the service, so her answer is still due when bob signs in.
    gate.close();
    service->gate = &gate;
    detach(model->retry());
    ASSERT_EQ(model->status(), SyncDevicesStatus::Loading);

    gateway->setSession(bob);
    gate.open();
    // Waits for both loads, the held one and the one the switch started; checking earlier could
    // miss a late answer overwriting bob's list.
    runTask(model->idle());

    EXPECT_EQ(service->log, QStringList({QStringLiteral("load"), QStringLiteral("load")}));
    EXPECT_EQ(model->owner(), bob);
    // Alice's answer would give two devices, so one entry with the platform web has to be bob's.
    ASSERT_EQ(model->devices().size(), 1);
    EXPECT_EQ(model->devices()[0].device.platform, u"web");
    EXPECT_TRUE(model->devices()[0].isCurrent);

    // A renewal of the same account replaces the owner without a reload.
    AuthSession renamed = bob;
    renamed.displayName = QStringLiteral("Bob B.");
    QSignalSpy changes(model.get(), &SyncDevicesViewModel::changed);
    gateway->setSession(renamed);
    EXPECT_EQ(model->owner(), renamed);
    EXPECT_EQ(service->log.size(), 2);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(SyncDevicesViewModelTest, RevocationOutcomesFollowTheSecurityBoundaryRules)
{
    // The same exception type stands for a 404, a 503 and no answer at all (nullopt), so the
    // status alone has to tell them apart.
    const auto unavailable = [](std::optional<int> status) {
        return std::make_exception_ptr(FavoriteSyncUnavailable(QStringLiteral("unavailable"), status));
    };
    // The pause comes before the request when the device is this installation; another device logs
    // the request alone. A 401, 403 or 404 is a definite refusal and is followed by cancel. After
    // a time-out, a 503 or a malformed answer the device may or may not be revoked, so neither
    // confirm nor cancel follows and the pause stays. Confirm comes before the sign-out, also in
    // the rows whose sign-out throws.
    const struct
    {
        const char *name;
        QString device;
        std::exception_ptr revokeFailure;
        // The first flag marks the current installation, the second a device that was revoked
        // before. Rows with a revokeFailure leave it empty, as no result comes back.
        SyncDeviceRevocationResult result;
        std::exception_ptr finishingFailure;
        bool signOutKeepsSession;
        QStringList log;
        SyncDeviceActionNotice notice;
        SyncDeviceActionFailure failure;
        SyncDevicesStatus status;
        int remaining;
    } cases[] = {
        {"another device", laptop, nullptr, {false, false}, nullptr, false,
         {"revoke " + laptop}, SyncDeviceActionNotice::Revoked, SyncDeviceActionFailure::None,
         SyncDevicesStatus::Loaded, 1},
        {"another device, already revoked", laptop, nullptr, {false, true}, nullptr, false,
         {"revoke " + laptop}, SyncDeviceActionNotice::AlreadyRevoked, SyncDeviceActionFailure::None,
         SyncDevicesStatus::Loaded, 1},
        {"this installation", thisInstallation, nullptr, {true, false}, nullptr, false,
         {"pause", "revoke " + thisInstallation, "confirm", "sign out"},
         SyncDeviceActionNotice::CurrentInstallationRevoked, SyncDeviceActionFailure::None,
         SyncDevicesStatus::SignedOut, 0},
        {"this installation, 404", thisInstallation, unavailable(404), {}, nullptr, false,
         {"pause", "revoke " + thisInstallation, "cancel"}, SyncDeviceActionNotice::None,
         SyncDeviceActionFailure::NotFound, SyncDevicesStatus::Loaded, 2},
        {"this installation, time-out keeps the pause", thisInstallation, unavailable(std::nullopt), {}, nullptr,
         false, {"pause", "revoke " + thisInstallation}, SyncDeviceActionNotice::None,
         SyncDeviceActionFailure::Unavailable, SyncDevicesStatus::Loaded, 2},
        {"this installation, 503 keeps the pause", thisInstallation, unavailable(503), {}, nullptr, false,
         {"pause", "revoke " + thisInstallation}, SyncDeviceActionNotice::None,
         SyncDeviceActionFailure::Unavailable, SyncDevicesStatus::Loaded, 2},
        {"this installation, 401", thisInstallation, std::make_exception_ptr(FavoriteSyncUnauthenticated()), {},
         nullptr, false, {"pause", "revoke " + thisInstallation, "cancel"}, SyncDeviceActionNotice::None,
         SyncDeviceActionFailure::SignInRequired, SyncDevicesStatus::Loaded, 2},
        {"this installation, 403", thisInstallation,
         std::make_exception_ptr(FavoriteSyncForbidden(QStringLiteral("no"), 403)), {}, nullptr, false,
         {"pause", "revoke " + thisInstallation, "cancel"}, SyncDeviceActionNotice::None,
         SyncDeviceActionFailure::Forbidden, SyncDevicesStatus::Loaded, 2},
        {"this installation, malformed answer keeps the pause", thisInstallation,
         std::make_exception_ptr(FavoriteSyncProtocolException(QStringLiteral("bad"))), {}, nullptr, false,
         {"pause", "revoke " + thisInstallation}, SyncDeviceActionNotice::None, SyncDeviceActionFailure::Failed,
         SyncDevicesStatus::Loaded, 2},
        {"this installation, the sign-out leaves a session", thisInstallation, nullptr, {true, false},
         std::make_exception_ptr(StateError(QStringLiteral("SecurityBoundarySignOutIncomplete"))), true,
         {"pause", "revoke " + thisInstallation, "confirm", "sign out"}, SyncDeviceActionNotice::None,
         SyncDeviceActionFailure::SecureSignOutIncomplete, SyncDevicesStatus::Loaded, 2},
        {"this installation, the identity replacement fails", thisInstallation, nullptr, {true, false},
         std::make_exception_ptr(DeviceReauthenticationRecoveryFailed()), false,
         {"pause", "revoke " + thisInstallation, "confirm", "sign out"}, SyncDeviceActionNotice::None,
         SyncDeviceActionFailure::LocalIdentityRepairRequired, SyncDevicesStatus::SignedOut, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rows may have ended the session, so alice signs in again before the model is
        // built.
        gateway->setSession(alice);
        const auto model = initialized();
        service->revokeFailure = c.revokeFailure;
        service->revokeResult = c.result;
        finishingFailure = c.finishingFailure;
        signOutKeepsSession = c.signOutKeepsSession;
        bool revokingCurrentSeen = false;
        // The flag is back to false when revoke() ends, so it can only be seen from a signal sent
        // on the way; the || keeps it once seen.
        QObject::connect(model.get(), &SyncDevicesViewModel::changed, model.get(), [&] {
            revokingCurrentSeen = revokingCurrentSeen || model->isRevokingCurrentInstallation();
        });

        runTask(model->revoke(itemOf(*model, c.device)));

        EXPECT_EQ(service->log, c.log);
        EXPECT_EQ(model->notice(), c.notice);
        EXPECT_EQ(model->failure(), c.failure);
        EXPECT_EQ(model->status(), c.status);
        // After revoking the laptop the log has no second load, so the count of 1 comes from the
        // model dropping the item itself.
        EXPECT_EQ(model->devices().size(), c.remaining);
        EXPECT_FALSE(model->isRevoking());
        EXPECT_FALSE(model->isRevokingCurrentInstallation());
        EXPECT_FALSE(model->revokingItem().has_value());
        EXPECT_EQ(revokingCurrentSeen, c.device == thisInstallation);
    }
}

TEST_F(SyncDevicesViewModelTest, AFailedIdentityRepairStaysAcrossTheFollowingSignOut)
{
    gateway->setSession(alice);
    const auto model = initialized();
    service->revokeResult = {true, false};
    finishingFailure = std::make_exception_ptr(DeviceReauthenticationRecoveryFailed());
    runTask(model->revoke(itemOf(*model, thisInstallation)));

    // The callback already ended the session; a second signed-out notice must not wipe the
    // failure.
    gateway->setSession(std::nullopt);

    EXPECT_EQ(model->failure(), SyncDeviceActionFailure::LocalIdentityRepairRequired);
    EXPECT_EQ(model->status(), SyncDevicesStatus::SignedOut);

    // Only another sign-in clears it.
    gateway->setSession(bob);
    EXPECT_EQ(model->failure(), SyncDeviceActionFailure::None);
}

TEST_F(SyncDevicesViewModelTest, AnAccountSwitchDuringTheRevocationReplacesTheOldIdentityAndDropsTheOutcome)
{
    const auto model = initialized();
    service->revokeResult = {true, false};
    Gate gate;
    gate.close();
    service->gate = &gate;
    // The gate stops the revocation after the pause, with its request already logged, so the
    // switch falls between request and answer.
    detach(model->revoke(itemOf(*model, thisInstallation)));
    ASSERT_TRUE(model->isRevokingCurrentInstallation());

    gateway->setSession(bob);
    gate.open();
    runTask(model->idle());

    // Bob's list loads while the old request is held. Its answer then leads to a replacement for
    // alice, without confirm or sign out: the sign-out callback would have ended bob's session.
    EXPECT_EQ(service->log, QStringList({"pause", "revoke " + thisInstallation, "load", "replace alice"}));
    EXPECT_EQ(model->owner(), bob);
    EXPECT_EQ(model->notice(), SyncDeviceActionNotice::None);
    EXPECT_EQ(model->status(), SyncDevicesStatus::Loaded);
    EXPECT_FALSE(model->isRevoking());
}

TEST_F(SyncDevicesViewModelTest, RevokesOneAtATimeOnlyListedItemsAndNothingAfterDisposal)
{
    const auto model = initialized();
    Gate gate;
    gate.close();
    service->gate = &gate;
    const SyncDeviceListItem other = itemOf(*model, laptop);
    detach(model->revoke(other));
    // Comes back while the first revocation is held. No pause is logged, so the refusal comes
    // before the first callback.
    runTask(model->revoke(itemOf(*model, thisInstallation)));
    runTask(model->revoke(SyncDeviceListItem{deviceOf(QStringLiteral("1e2d3c4b-5a69-4788-9a6b-5c4d3e2f1a0b")), false}));
    EXPECT_EQ(service->log, QStringList({"revoke " + laptop}));

    QSignalSpy changes(model.get(), &SyncDevicesViewModel::changed);
    model->dispose();
    gate.open();
    // Lets the released revocation run to its end; the disposed model must take no outcome from
    // it, so both devices stay listed.
    QCoreApplication::processEvents();

    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model->devices().size(), 2);
    EXPECT_EQ(model->notice(), SyncDeviceActionNotice::None);
}

} // namespace
