// Start-up: the time from starting a process to the first painted frame of
// its window, for Pyrello and for a bare Qt Widgets window, measured the same
// way in the same run (offscreen, a throw-away HOME), and for Pyrello also the
// time to content: process start to the library's first row of cards painted
// with their pictures. Pyrello is timed on a first start (it creates its
// database) and on later starts over the database an earlier run left. Prints
// the medians, their ratios to the bare window's first frame and the median of
// each round's own ratio; the goals are 1.5 for the first frame and 2.5 for
// the content.
//
//   ./bench/startup_bench            (build Release for figures that mean something)
#include "support/child_process.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

struct Sample
{
    double firstFrameMs = 0;
    double contentMs = 0; // Pyrello only
    double cpuMs = 0;     // user + system time of the child, start to exit
};

std::vector<Sample> bareTimes;
std::vector<Sample> firstTimes;
std::vector<Sample> laterTimes;

Sample bareWindow()
{
    QTemporaryDir home;
    bench::Child child(PYRELLO_BARE_WINDOW_EXECUTABLE, {}, home.path());
    Sample sample;
    sample.firstFrameMs = child.millisecondsTo("first-frame");
    sample.cpuMs = child.finish();
    return sample;
}

// Without `home` the app gets an empty one of its own: a first start.
Sample pyrello(const QString &home = QString())
{
    QTemporaryDir fresh;
    bench::Child child(PYRELLO_APP_EXECUTABLE, {"--content-probe"}, home.isEmpty() ? fresh.path() : home);
    Sample sample;
    sample.firstFrameMs = child.millisecondsTo("first-frame");
    sample.contentMs = child.millisecondsTo("content");
    sample.cpuMs = child.finish();
    return sample;
}

// One round: a bare window, a first start and a later start, one after the
// other, so a drift of the machine's speed hits all three alike.
void BM_StartupRound(benchmark::State &state)
{
    static QTemporaryDir home; // the database a first run left, for every later start
    static const bool prepared = (pyrello(home.path()), true);
    Q_UNUSED(prepared);
    for (auto _ : state) {
        const Sample bare = bareWindow();
        const Sample first = pyrello();
        const Sample later = pyrello(home.path());
        bareTimes.push_back(bare);
        firstTimes.push_back(first);
        laterTimes.push_back(later);
        state.SetIterationTime(later.contentMs / 1000.0);
    }
}

BENCHMARK(BM_StartupRound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3); // warm-up
BENCHMARK(BM_StartupRound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

double median(const std::vector<Sample> &samples, double Sample::*field)
{
    std::vector<double> values;
    for (const Sample &s : samples) {
        values.push_back(s.*field);
    }
    return bench::median(values);
}

// The median of each round's own ratio to the bare window's first frame: a
// round times all programs within a fraction of a second, so a drift of the
// machine's speed during the run moves both sides of it alike.
double medianRoundRatio(const std::vector<Sample> &samples, double Sample::*field)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(samples.size(), bareTimes.size()); ++i) {
        ratios.push_back(samples[i].*field / bareTimes[i].firstFrameMs);
    }
    return bench::median(ratios);
}

void printApp(const char *name, const std::vector<Sample> &samples, const Sample &bare)
{
    const double frame = median(samples, &Sample::firstFrameMs);
    const double content = median(samples, &Sample::contentMs);
    const double cpu = median(samples, &Sample::cpuMs);
    std::printf("  Pyrello, %-13s first frame %7.1f ms  ratio %5.2f  round by round %5.2f  (goal <= 1.50)\n", name,
                frame, frame / bare.firstFrameMs, medianRoundRatio(samples, &Sample::firstFrameMs));
    std::printf("  %-22s content     %7.1f ms  ratio %5.2f  round by round %5.2f  (goal <= 2.50)\n", "", content,
                content / bare.firstFrameMs, medianRoundRatio(samples, &Sample::contentMs));
    std::printf("  %-22s cpu, whole run %5.1f ms  ratio %5.2f\n", "", cpu, cpu / bare.cpuMs);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const std::string loadBefore = bench::loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The warm-up round's samples are left out.
    for (auto *samples : {&bareTimes, &firstTimes, &laterTimes}) {
        samples->erase(samples->begin(), samples->begin() + std::min<std::size_t>(3, samples->size()));
    }
    if (bareTimes.empty()) {
        return 0;
    }
    const Sample bare{median(bareTimes, &Sample::firstFrameMs), 0, median(bareTimes, &Sample::cpuMs)};
    std::printf("\nprocess start to first frame and to content (the library's first row of cards painted with\n"
                "their pictures), medians of %zu rounds; ratios to the bare window's first frame:\n",
                bareTimes.size());
    std::printf("  bare Qt Widgets window first frame %7.1f ms  cpu, whole run %5.1f ms\n", bare.firstFrameMs,
                bare.cpuMs);
    printApp("first start", firstTimes, bare);
    printApp("later starts", laterTimes, bare);
    std::printf("machine load (1/5/15 min): before %s, after %s\n", loadBefore.c_str(), bench::loadAverage().c_str());
    return 0;
}
