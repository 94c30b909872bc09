/*
 * Feeds the probe discovery panel with complete state objects and checks the texts, buttons,
 * signals and clipboard content that result. The fixture parents the panel to a host widget, and
 * lookups go by object name from that host. Clicks reach the real buttons, while spies on the
 * panel record what it emits. Two tests outside the fixture compare the pixels and colours of cook
 * widgets after a change of tone and after a switch of the application theme.
 */
#include "cook_widget_fixtures.h"

#include "support/ui_test_setup.h"
#include "ui/cook/widgets/cook_pictograms.h"
#include "ui/cook/widgets/probe_discovery_panel.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/message_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace cookfixtures;
using Permission = TemperatureProbeDiscoveryPermissionState;

namespace {

// Makes a Bluetooth candidate whose shown name is derived from its id, so "a" becomes "Probe a".
// An empty `dbm` stands for a strength that was never reported.
TemperatureProbeDeviceCandidate device(const QString &id, std::optional<int> dbm, bool assigned)
{
    TemperatureProbeDeviceCandidate::Fields f{QStringLiteral("combustion"), QStringLiteral("Combustion"),
                                              TemperatureProbeTransport::Bluetooth, id, QStringLiteral("Probe ") + id};
    f.signalStrengthDbm = dbm;
    if (assigned) {
        // This is the same session id that `show` makes active. The tile test expects a release
        // button for such a device and an assign button for one without it.
        f.assignedSessionId = sessionId;
        f.assignedRecipeId = QStringLiteral("recipe-1");
    }
    return TemperatureProbeDeviceCandidate(f);
}

class ProbeDiscoveryPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        host.resize(800, 900);
        panel = new ProbeDiscoveryPanel(&host);
        panel->resize(800, 900);
        // Shown last, so the panel becomes visible together with its parent. A child added to a
        // parent already on screen stays hidden until it is shown itself.
        host.show();
    }

    // Builds a fresh state on each call, so nothing carries over from the call before: leaving out
    // `devices` empties the list, and leaving out `managing` ends the managing state.
    void show(Permission permission, bool scanning, std::vector<TemperatureProbeDeviceCandidate> devices = {},
              bool managing = false)
    {
        ProbeDiscoveryState state;
        state.snapshot.permissionState = permission;
        state.snapshot.isScanning = scanning;
        state.snapshot.devices = std::move(devices);
        state.activeSessionId = sessionId;
        state.isManagingProbe = managing;
        panel->setState(state);
        QCoreApplication::processEvents();
    }

    // A missing widget is reported by name, but the test goes on and the caller receives null.
    template<typename T = QWidget>
    T *find(const QString &name)
    {
        T *widget = host.findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // Asks whether the widget would be visible if the host were, so a hidden parent in between
    // counts as hidden too.
    bool shown(const QString &name) { return find(name)->isVisibleTo(&host); }
    QString status() { return find<QLabel>(QStringLiteral("cook-probe-discovery-status"))->text(); }

    QWidget host;
    ProbeDiscoveryPanel *panel = nullptr;
};

TEST_F(ProbeDiscoveryPanelTest, StatusAndButtonsFollowPermissionAndScanning)
{
    show(Permission::NotDetermined, false);
    EXPECT_EQ(status(), QStringLiteral("Bluetooth permission is requested only when you start searching."));
    EXPECT_TRUE(shown(QStringLiteral("cook-probe-start-discovery")));
    EXPECT_FALSE(shown(QStringLiteral("cook-probe-stop-discovery")));
    // The device list is empty here as well, yet the empty note has to stay away while the
    // permission is undecided.
    EXPECT_FALSE(shown(QStringLiteral("cook-probe-discovery-empty")));

    show(Permission::PermanentlyDenied, false);
    EXPECT_EQ(status(), QStringLiteral("Bluetooth access is blocked for Pyrello. Enable it in system settings."));
    // The same label is looked up again under its more specific type, because a plain QLabel has
    // no tone.
    EXPECT_EQ(find<ToneLabel>(QStringLiteral("cook-probe-discovery-status"))->tone(), CookTone::Error);
    EXPECT_TRUE(shown(QStringLiteral("cook-probe-open-settings")));
    EXPECT_TRUE(shown(QStringLiteral("cook-probe-start-discovery")));

    show(Permission::Granted, false);
    EXPECT_EQ(status(),
              QStringLiteral("Probe search is stopped. Assigned readings will age honestly until searching resumes."));
    EXPECT_TRUE(shown(QStringLiteral("cook-probe-discovery-empty")));
    EXPECT_FALSE(shown(QStringLiteral("cook-probe-open-settings")));

    // Scanning swaps the start button for the stop button. The empty note stays, since the search
    // has found nothing so far.
    show(Permission::Granted, true);
    EXPECT_EQ(status(), QStringLiteral("Looking for nearby probes…"));
    EXPECT_TRUE(shown(QStringLiteral("cook-probe-stop-discovery")));
    EXPECT_FALSE(shown(QStringLiteral("cook-probe-start-discovery")));
    EXPECT_TRUE(shown(QStringLiteral("cook-probe-discovery-empty")));

    QSignalSpy stop(panel, &ProbeDiscoveryPanel::stopDiscoveryRequested);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-stop-discovery")), Qt::LeftButton);
    EXPECT_EQ(stop.size(), 1);
}

TEST_F(ProbeDiscoveryPanelTest, DeviceTilesAssignOrReleaseAndShareOneMarkWithTheirOwnLabels)
{
    show(Permission::Granted, true,
         {device(QStringLiteral("a"), -60, true), device(QStringLiteral("b"), -76, false),
          device(QStringLiteral("c"), std::nullopt, false)});
    EXPECT_FALSE(shown(QStringLiteral("cook-probe-discovery-empty")));
    EXPECT_TRUE(find(QStringLiteral("cook-probe-unassign-a")));
    EXPECT_TRUE(find(QStringLiteral("cook-probe-assign-b")));

    const QList<ProbeSignalMark *> marks = panel->findChildren<ProbeSignalMark *>();
    // Fatal on a wrong count, because the next lines index the list. They also rely on the marks
    // coming in the order of the devices: a, b, c.
    ASSERT_EQ(marks.size(), 3);
    EXPECT_EQ(marks[0]->accessibleName(), QStringLiteral("Strong signal"));
    EXPECT_EQ(marks[1]->accessibleName(), QStringLiteral("Weak signal"));
    EXPECT_EQ(marks[2]->accessibleName(), QStringLiteral("Signal unknown"));
    // Weak and unknown strength are drawn with identical pixels, so only the accessible name tells
    // them apart.
    EXPECT_EQ(marks[1]->grab().toImage(), marks[2]->grab().toImage());

    QSignalSpy assign(panel, &ProbeDiscoveryPanel::assignRequested);
    QSignalSpy release(panel, &ProbeDiscoveryPanel::unassignRequested);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-assign-b")), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("cook-probe-unassign-a")), Qt::LeftButton);
    ASSERT_EQ(assign.size(), 1);
    EXPECT_EQ(assign[0][0].toString(), QStringLiteral("b"));
    ASSERT_EQ(release.size(), 1);
    EXPECT_EQ(release[0][0].toString(), QStringLiteral("a"));

    // While a probe is being managed, both releasing and starting a search are locked. Scanning is
    // off here, which is the state that offers the start button.
    show(Permission::Granted, false, {device(QStringLiteral("a"), -60, true)}, true);
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("cook-probe-unassign-a"))->isEnabled());
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("cook-probe-start-discovery"))->isEnabled());
}

TEST_F(ProbeDiscoveryPanelTest, DiagnosticsCardCopiesTheReportAndSaysSo)
{
    TemperatureProbeDiscoveryDiagnostics::Fields f{QStringLiteral("ad"), QStringLiteral("Adapter"),
                                                   QStringLiteral("1.4.2"), QStringLiteral("1.0"),
                                                   QStringLiteral("Android"), QStringLiteral("14")};
    // Everything else keeps its default: an unset Bluetooth flag reads "not checked yet", and a
    // count of 1 takes the singular.
    f.dataEventCount = 1;
    EXPECT_EQ(ProbeDiscoveryPanel::runtimeLine(TemperatureProbeDiscoveryDiagnostics(f)),
              QStringLiteral("SDK waiting · Bluetooth not checked yet · 1 data event"));
    f.isServiceBound = true;
    // An explicit false differs from an unset flag, so the text changes from "not checked yet" to
    // "unavailable".
    f.isBluetoothEnabled = false;
    f.dataEventCount = 0;
    EXPECT_EQ(ProbeDiscoveryPanel::runtimeLine(TemperatureProbeDiscoveryDiagnostics(f)),
              QStringLiteral("SDK ready · Bluetooth unavailable · no data events"));

    ProbeDiscoveryState state;
    state.snapshot.permissionState = Permission::Granted;
    state.snapshot.diagnostics = TemperatureProbeDiscoveryDiagnostics(f);
    // Copying stays possible while a probe is managed, unlike releasing or starting a search.
    state.isManagingProbe = true;
    panel->setState(state);
    auto *copy = find<QPushButton>(QStringLiteral("cook-probe-copy-diagnostics"));
    EXPECT_TRUE(copy->isEnabled());
    QSignalSpy asked(panel, &ProbeDiscoveryPanel::copyReportRequested);
    QTest::mouseClick(copy, Qt::LeftButton);
    // The click only has to emit the request. The copying is a separate static step, called
    // directly below.
    EXPECT_EQ(asked.size(), 1);

    // A known text on the clipboard shows that an absent report neither overwrites it nor raises a
    // message bar.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ProbeDiscoveryPanel::copyReport(panel, std::nullopt);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(MessageBar::current(&host), nullptr);
    ProbeDiscoveryPanel::copyReport(panel, QStringLiteral("Pyrello probe report"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Pyrello probe report"));
    ASSERT_NE(MessageBar::current(&host), nullptr);
    EXPECT_EQ(MessageBar::current(&host)->text(), QStringLiteral("Validation report copied."));
}

TEST(CookPictogramsTest, StopwatchRepaintsWhenItsRoleChanges)
{
    prepareUiForTest();
    TimerPictogram stopwatch(34, CookTone::Tertiary);
    const QImage upcoming = stopwatch.grab().toImage();
    stopwatch.setTone(CookTone::Error);
    EXPECT_EQ(stopwatch.color(), TabularLabel::toneColor(CookTone::Error));
    // Comparing grabs proves that the new tone reaches the pixels and not just the value returned
    // by `color()`.
    EXPECT_NE(stopwatch.grab().toImage(), upcoming);
}

} // namespace

namespace {

TEST(CookPictogramsTest, StateColoursFollowAThemeSwitch)
{
    prepareUiForTest();
    QWidget host;
    auto *label = new ToneLabel(TextStyle::BodyMedium, CookTone::Error, &host);
    auto *stopwatch = new TimerPictogram(34, CookTone::Primary, &host);
    host.show();
    const QString lightSheet = label->styleSheet();
    const QColor lightPrimary = stopwatch->color();

    ThemeManager::instance().setPreference(AppThemePreference::Dark);
    ThemeManager::instance().applyToApplication();
    // Delivers what the switch has queued before the colours are read back.
    QCoreApplication::sendPostedEvents();

    EXPECT_NE(label->styleSheet(), lightSheet);
    // The style sheet must spell the colour with its alpha part, as #AARRGGBB; the shorter form
    // would not match.
    EXPECT_TRUE(label->styleSheet().contains(appTheme().colors.error.name(QColor::HexArgb)));
    EXPECT_NE(stopwatch->color(), lightPrimary);
    EXPECT_EQ(stopwatch->color(), appTheme().colors.primary);
    // The theme preference lives in a process-wide instance and outlasts this test's widgets, so
    // the common setup runs once more for whatever test follows.
    prepareUiForTest();
}

} // namespace
