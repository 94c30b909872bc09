// The cook screen's timer and probe widgets, offscreen at 1280 wide, on one
// tick of the one-second clock: a due signal card, 4 manual timers and 2 probe
// channels, each with a full 1,440-point heat curve, a target and a forecast.
// One iteration hands every widget its state for the next second (copying the
// curves as a view model hands them out) and paints what changed.

#include "ui/cook_widgets/cook_widget_fixtures.h"

#include "l10n/app_localizations.h"
#include "ui/cook/widgets/probe_section.h"
#include "ui/cook/widgets/timer_widgets.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/motion/motion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using namespace cookfixtures;

void BM_CookWidgetsTick(benchmark::State &state)
{
    QScrollArea window;
    window.resize(1280, 800);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *next = new NextInterventionCard(page);
    auto *timers = new TimerSection(page);
    auto *probes = new ProbeSection(page);
    layout->addWidget(next);
    layout->addWidget(timers);
    layout->addWidget(probes);
    window.setWidget(page);
    window.setWidgetResizable(true);
    window.show();

    QList<CookTimer> list;
    for (int i = 0; i < 4; ++i) {
        list.append(timer(QStringLiteral("timer-%1").arg(i), QStringLiteral("Timer %1").arg(i), 1800,
                          now().addSecs(600 * i - 300)));
    }
    ProbeSectionState probeState = activeProbes();
    probeState.channels[1].history = risingCurve(TemperatureProbeHistoryBuffer::maxPointsPerChannel, now(), 100, 120);
    probeState.channels[1].assessment = std::nullopt;

    QDateTime at = now();
    auto tick = [&] {
        at = at.addSecs(1);
        next->setState({CookIntervention::fromTimers(at, list), false});
        timers->setState({list, at, CookTimerNotificationStatus::Ready, false});
        ProbeSectionState copy = probeState; // the view model hands out fresh copies each second
        copy.now = at;
        probes->setState(copy);
        // Paints what the tick marked dirty, as the event loop would.
        QCoreApplication::sendPostedEvents();
        window.windowHandle() ? QCoreApplication::processEvents() : void();
    };
    tick();
    QCoreApplication::processEvents();
    tick();

    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        tick();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_CookWidgetsTick)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    motion::setEnabled(false);
    Localization::instance().setLocale(AppLocale(QStringLiteral("en")));
    ThemeManager::instance().applyToApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
