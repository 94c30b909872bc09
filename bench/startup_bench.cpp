// Start-up: the time from starting a process to the first painted frame of
// its window, for Pyrello and for a bare Qt Widgets window, measured the same
// way in the same run (offscreen, a throw-away HOME). Pyrello is timed on a
// first start (it creates its database) and on later starts over the database
// an earlier run left. Prints the medians and their ratios, and the median of
// each round's own ratio; the goal is a ratio within 1.5.
//
//   ./bench/startup_bench            (build Release for figures that mean something)
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample
{
    double wallMs;
    double cpuMs; // user + system time of the child, start to exit
};

std::vector<Sample> shellTimes;
std::vector<Sample> returningTimes;
std::vector<Sample> bareTimes;

// The environment of a child: ours, offscreen, with a throw-away home.
std::vector<std::string> childEnvironment(const QString &home)
{
    std::vector<std::string> env;
    const char *replaced[] = {"QT_QPA_PLATFORM=", "HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
                              "XDG_RUNTIME_DIR="};
    for (char **e = environ; *e; ++e) {
        const bool skip = std::any_of(std::begin(replaced), std::end(replaced),
                                      [e](const char *prefix) { return std::strncmp(*e, prefix, std::strlen(prefix)) == 0; });
        if (!skip) {
            env.emplace_back(*e);
        }
    }
    const std::string h = home.toStdString();
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("HOME=" + h);
    env.push_back("XDG_CONFIG_HOME=" + h + "/.config");
    env.push_back("XDG_DATA_HOME=" + h + "/.local/share");
    env.push_back("XDG_CACHE_HOME=" + h + "/.cache");
    env.push_back("XDG_RUNTIME_DIR=" + h);
    return env;
}

// Starts `program`, waits for its "first-frame" line and returns the
// milliseconds from the start (and the child's CPU time once it has exited).
// Without `home` the child gets an empty one of its own: a first start.
Sample timeToFirstFrame(const char *program, const std::vector<std::string> &arguments,
                        const QString &home = QString())
{
    QTemporaryDir fresh;
    const std::vector<std::string> env = childEnvironment(home.isEmpty() ? fresh.path() : home);
    std::vector<char *> envp;
    for (const auto &entry : env) {
        envp.push_back(const_cast<char *>(entry.c_str()));
    }
    envp.push_back(nullptr);
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const auto &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program);
        std::abort();
    }
    close(out[1]);
    std::string seen;
    char buffer[256];
    ssize_t n = 0;
    while (seen.find("first-frame") == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0) {
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    const auto end = Clock::now();
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    if (seen.find("first-frame") == std::string::npos) {
        std::fprintf(stderr, "%s ended without a first frame\n", program);
        std::abort();
    }
    auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {std::chrono::duration<double, std::milli>(end - start).count(), ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// One round: a bare window, a first start and a later start, one after the
// other, so a drift of the machine's speed hits all three alike.
void BM_StartupRound(benchmark::State &state)
{
    static QTemporaryDir home; // the database a first run left, for every later start
    static const bool prepared =
        (timeToFirstFrame(PYRELLO_APP_EXECUTABLE, {"--first-frame-probe"}, home.path()), true);
    Q_UNUSED(prepared);
    for (auto _ : state) {
        const Sample bare = timeToFirstFrame(PYRELLO_BARE_WINDOW_EXECUTABLE, {});
        const Sample first = timeToFirstFrame(PYRELLO_APP_EXECUTABLE, {"--first-frame-probe"});
        const Sample later = timeToFirstFrame(PYRELLO_APP_EXECUTABLE, {"--first-frame-probe"}, home.path());
        bareTimes.push_back(bare);
        shellTimes.push_back(first);
        returningTimes.push_back(later);
        state.SetIterationTime(later.wallMs / 1000.0);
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
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The median of each round's own ratio: a round times both programs within
// a fraction of a second, so a drift of the machine's speed during the run
// moves both sides of it alike.
double medianRoundRatio(const std::vector<Sample> &samples, const std::vector<Sample> &bare)
{
    std::vector<Sample> ratios;
    for (std::size_t i = 0; i < std::min(samples.size(), bare.size()); ++i) {
        ratios.push_back({samples[i].wallMs / bare[i].wallMs, samples[i].cpuMs / bare[i].cpuMs});
    }
    return median(ratios, &Sample::wallMs);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The warm-up round's samples are left out.
    for (auto *samples : {&bareTimes, &shellTimes, &returningTimes}) {
        samples->erase(samples->begin(), samples->begin() + std::min<std::size_t>(3, samples->size()));
    }
    if (!bareTimes.empty() && !shellTimes.empty()) {
        const double bare = median(bareTimes, &Sample::wallMs);
        const double shell = median(shellTimes, &Sample::wallMs);
        const double bareCpu = median(bareTimes, &Sample::cpuMs);
        const double shellCpu = median(shellTimes, &Sample::cpuMs);
        std::printf("\nprocess start to first frame, median of %zu starts each:\n",
                    std::min(bareTimes.size(), shellTimes.size()));
        std::printf("                          wall         cpu (whole run)\n");
        std::printf("  bare Qt Widgets window  %7.1f ms  %7.1f ms\n", bare, bareCpu);
        std::printf("  Pyrello, first start    %7.1f ms  %7.1f ms\n", shell, shellCpu);
        std::printf("  ratio                   %7.2f     %7.2f     (goal: wall <= 1.50)\n", shell / bare,
                    shellCpu / bareCpu);
        std::printf("  ratio, round by round   %7.2f\n", medianRoundRatio(shellTimes, bareTimes));
        if (!returningTimes.empty()) {
            const double returning = median(returningTimes, &Sample::wallMs);
            const double returningCpu = median(returningTimes, &Sample::cpuMs);
            std::printf("  Pyrello, later starts   %7.1f ms  %7.1f ms\n", returning, returningCpu);
            std::printf("  ratio                   %7.2f     %7.2f\n", returning / bare, returningCpu / bareCpu);
            std::printf("  ratio, round by round   %7.2f\n", medianRoundRatio(returningTimes, bareTimes));
        }
    }
    return 0;
}
