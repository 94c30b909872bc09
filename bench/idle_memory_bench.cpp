// Idle memory: the resident set of Pyrello against that of a bare Qt Widgets
// window, both started the same way (offscreen, a throw-away HOME, kept open)
// and measured one after the other in each round. Pyrello starts over the
// database an earlier run left (a later start). Two moments:
//
// - 3 s after the start, the window showing the library as it opens;
// - after use: from 3 s on, every destination of the navigation is clicked
//   once in turn (planner, cook, collection, settings), a person's glance
//   (700 ms) on each, then Discover again, back to the library; the figure is
//   taken 5 s later. The bare window stays as it is and is measured at the
//   same moment after its start.
//
// Each Pyrello figure is taken twice, in two processes: as the program runs,
// and with its release of its own code pages at the start's settle switched
// off (PYRELLO_BENCH_KEEP_PROGRAM_PAGES, a measurement switch carried by the
// benchmark's hand, support/bench_hand.cpp; the program itself is the same).
// The clicks are the hand's too: a mouse press and release sent to the window
// over the destination, as the window system delivers a click. The hand is
// preloaded into the bare window as well, so both carry it.
//
// Prints medians with quartiles of RSS and PSS and of each round's own ratio
// to the bare window (goal: at most 2), and, for the last round, where the
// memory is: an smaps breakdown by kind of mapping, with every large
// anonymous mapping on its own line, and the mapped files (the program, each
// library, fonts) whose pages the app holds beyond the bare window's after use.
//
//   ./bench/idle_memory_bench [rounds]      (build Release for figures that mean something)
//
// PYRELLO_BENCH_APP and PYRELLO_BENCH_BARE_WINDOW name other executables to
// measure (a copy that a build cannot replace mid-run, another build's).
// PYRELLO_BENCH_EARLIER_APP names an earlier build of the app to measure in
// the same rounds (after the bare window, taking turns with the app, over a
// database of its own), printed beside the app with its own ratios: a before
// and after from interleaved rounds.
#include "support/child_process.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

constexpr auto settle = std::chrono::seconds(3);

// The executable named by `variable`, else `built`.
const char *executable(const char *variable, const char *built)
{
    const char *chosen = std::getenv(variable);
    return chosen && *chosen ? chosen : built;
}

struct Memory
{
    double rssMiB = 0;
    double pssMiB = 0;
};

Memory rollup(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    Memory memory;
    std::string key;
    double kib = 0;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        if (fields >> key >> kib) {
            if (key == "Rss:") {
                memory.rssMiB = kib / 1024;
            } else if (key == "Pss:") {
                memory.pssMiB = kib / 1024;
            }
        }
    }
    return memory;
}

// One mapping of /proc/PID/smaps.
struct Mapping
{
    std::string range;
    std::string path;
    double rssKiB = 0;
    double anonymousKiB = 0;
};

std::vector<Mapping> mappings(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps");
    std::vector<Mapping> result;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (!first.empty() && first.back() != ':') {
            // "start-end perms offset dev inode [path]"
            Mapping mapping;
            mapping.range = first;
            std::string perms, offset, device, inode;
            fields >> perms >> offset >> device >> inode;
            std::getline(fields, mapping.path);
            mapping.path.erase(0, mapping.path.find_first_not_of(' '));
            result.push_back(mapping);
        } else if (!result.empty()) {
            double kib = 0;
            fields >> kib;
            if (first == "Rss:") {
                result.back().rssKiB = kib;
            } else if (first == "Anonymous:") {
                result.back().anonymousKiB = kib;
            }
        }
    }
    return result;
}

std::string kindOf(const Mapping &mapping, const std::string &program)
{
    const std::string &path = mapping.path;
    if (path.empty()) {
        return "anonymous mappings (malloc arenas, large blocks, thread stacks)";
    }
    if (path == "[heap]") {
        return "[heap] (the main malloc arena)";
    }
    if (path == program) {
        return mapping.anonymousKiB > 0 ? "executable: written data" : "executable: code, data, embedded resources";
    }
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.rfind("libQt6", 0) == 0) {
        return "Qt libraries (" + name.substr(0, name.find(".so")) + ")";
    }
    if (name.find(".so") != std::string::npos) {
        return "other shared libraries";
    }
    if (name.find(".ttf") != std::string::npos || name.find(".otf") != std::string::npos
        || name.find(".cache-") != std::string::npos) {
        return "fonts and font caches";
    }
    if (path[0] == '[') {
        return "stack and kernel mappings";
    }
    return "other files (" + name + ")";
}

void printBreakdown(const char *title, pid_t pid, const std::string &program)
{
    const std::vector<Mapping> all = mappings(pid);
    std::map<std::string, double> byKind;
    std::vector<const Mapping *> large;
    double total = 0;
    for (const Mapping &mapping : all) {
        byKind[kindOf(mapping, program)] += mapping.rssKiB;
        total += mapping.rssKiB;
        if (mapping.path.empty() && mapping.rssKiB >= 1024) {
            large.push_back(&mapping);
        }
    }
    std::vector<std::pair<double, std::string>> sorted;
    for (const auto &[kind, kib] : byKind) {
        sorted.emplace_back(kib, kind);
    }
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("\n%s: RSS by kind of mapping, %.1f MiB in all\n", title, total / 1024);
    for (const auto &[kib, kind] : sorted) {
        if (kib >= 64) {
            std::printf("  %7.1f MiB  %s\n", kib / 1024, kind.c_str());
        }
    }
    std::sort(large.begin(), large.end(), [](const Mapping *a, const Mapping *b) { return a->rssKiB > b->rssKiB; });
    for (const Mapping *mapping : large) {
        std::printf("             %5.1f MiB resident in the anonymous mapping %s\n", mapping->rssKiB / 1024,
                    mapping->range.c_str());
    }
}

constexpr auto glance = std::chrono::milliseconds(700);
constexpr auto idleAfterUse = std::chrono::seconds(5);
constexpr int destinationCount = 5; // Discover, planner, cook, collection, settings
// When the bare window's second figure is taken: as late after its start as
// Pyrello's after-use figure.
constexpr auto afterUse = settle + glance * destinationCount + idleAfterUse;

// The resident KiB of each mapped file, by its name (the program itself under
// "the program"), for the comparison of the app's files with the bare window's.
using FilePages = std::map<std::string, double>;

FilePages filePages(pid_t pid, const std::string &program)
{
    FilePages files;
    for (const Mapping &mapping : mappings(pid)) {
        if (!mapping.path.empty() && mapping.path[0] != '[') {
            const std::string name =
                mapping.path == program ? "the program" : mapping.path.substr(mapping.path.rfind('/') + 1);
            files[name] += mapping.rssKiB;
        }
    }
    return files;
}

// The files whose resident pages differ most between the app and the bare
// window (mostly code and read-only data the app has run or read since its
// start), largest first.
void printFilesBeyond(const FilePages &app, const FilePages &bare)
{
    std::vector<std::pair<double, std::string>> beyond;
    double total = 0;
    for (const auto &[name, kib] : app) {
        const auto found = bare.find(name);
        const double more = kib - (found == bare.end() ? 0 : found->second);
        total += more;
        beyond.emplace_back(more, name);
    }
    std::sort(beyond.rbegin(), beyond.rend());
    std::printf("\nPyrello after use: mapped files' resident pages beyond the bare window's, %.1f MiB in all\n",
                total / 1024);
    for (const auto &[kib, name] : beyond) {
        if (kib >= 128) {
            std::printf("  %7.1f MiB  %s\n", kib / 1024, name.c_str());
        }
    }
}

struct Readings
{
    Memory atFirstFrame;
    Memory settled;  // 3 s after the start
    Memory afterUse; // the tour and 5 s idle (the bare window: as late)
    FilePages filesAfterUse; // with a title only
};

std::vector<std::string> handEnvironment(bool keepProgramPages)
{
    std::vector<std::string> env{std::string("LD_PRELOAD=") + PYRELLO_BENCH_HAND};
    if (keepProgramPages) {
        env.emplace_back("PYRELLO_BENCH_KEEP_PROGRAM_PAGES=1");
    }
    return env;
}

// Clicks every destination once, the first one last, a glance on each.
void tourDestinations(bench::Child &child)
{
    for (int i = 1; i <= destinationCount; ++i) {
        const int index = i % destinationCount;
        child.send("pick " + std::to_string(index));
        child.millisecondsTo(("picked " + std::to_string(index)).c_str());
        std::this_thread::sleep_for(glance);
    }
}

// Starts `program`, measures it at its first frame and 3 s after its start;
// for the app, tours its destinations and measures it 5 s after that, for the
// bare window, measures it as late. With `title` it also prints the smaps of
// both figures.
Readings measure(const char *program, const std::vector<std::string> &arguments, const QString &home, bool tour,
                 bool keepProgramPages, const std::string &title)
{
    bench::Child child(program, arguments, home, handEnvironment(keepProgramPages));
    child.millisecondsTo("first-frame");
    Readings readings;
    readings.atFirstFrame = rollup(child.pid());
    if (tour) {
        child.millisecondsTo("content");
    }
    std::this_thread::sleep_until(child.start() + settle);
    readings.settled = rollup(child.pid());
    if (!title.empty()) {
        printBreakdown((title + ", 3 s after start").c_str(), child.pid(), program);
    }
    if (tour) {
        tourDestinations(child);
        std::this_thread::sleep_for(idleAfterUse);
    } else {
        std::this_thread::sleep_until(child.start() + afterUse);
    }
    readings.afterUse = rollup(child.pid());
    if (!title.empty()) {
        readings.filesAfterUse = filePages(child.pid(), program);
        printBreakdown((title + (tour ? ", every destination once, back, 5 s idle" : ", as late")).c_str(),
                       child.pid(), program);
    }
    child.finish(true);
    return readings;
}

double quantile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const double at = fraction * double(values.size() - 1);
    const auto below = std::size_t(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

std::string spread(const std::vector<double> &values, const char *format)
{
    char text[96];
    const std::string f = std::string(format) + " (" + format + "-" + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), quantile(values, 0.5), quantile(values, 0.25),
                  quantile(values, 0.75));
    return text;
}

// One line of figures: RSS and PSS, and for the app the round-by-round ratios
// to the bare window.
struct Series
{
    std::vector<double> rss, pss, rssRatio, pssRatio;

    void add(const Memory &memory, const Memory *bare)
    {
        rss.push_back(memory.rssMiB);
        pss.push_back(memory.pssMiB);
        if (bare) {
            rssRatio.push_back(memory.rssMiB / bare->rssMiB);
            pssRatio.push_back(memory.pssMiB / bare->pssMiB);
        }
    }

    void print(const char *what) const
    {
        std::printf("  %-44s RSS %-20s PSS %-20s", what, spread(rss, "%.1f").c_str(), spread(pss, "%.1f").c_str());
        if (!rssRatio.empty()) {
            std::printf(" ratio RSS %-18s PSS %s", spread(rssRatio, "%.2f").c_str(), spread(pssRatio, "%.2f").c_str());
        }
        std::printf("\n");
    }
};

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string loadBefore = bench::loadAverage();
    const char *appProgram = executable("PYRELLO_BENCH_APP", PYRELLO_APP_EXECUTABLE);
    const char *bareProgram = executable("PYRELLO_BENCH_BARE_WINDOW", PYRELLO_BARE_WINDOW_EXECUTABLE);
    const char *earlierProgram = std::getenv("PYRELLO_BENCH_EARLIER_APP");
    if (earlierProgram && !*earlierProgram) {
        earlierProgram = nullptr;
    }
    QTemporaryDir home, earlierHome; // the database a first run left, for every start
    for (const auto &[program, where] : {std::pair(appProgram, &home), std::pair(earlierProgram, &earlierHome)}) {
        if (program) {
            bench::Child first(program, {"--content-probe"}, where->path());
            first.millisecondsTo("content");
            first.finish();
        }
    }
    Series bareFrame, appFrame, bareSettled, appSettled, appSettledKept, bareLate, appUsed, appUsedKept;
    Series earlierFrame, earlierSettled, earlierUsed;
    for (int round = 0; round < rounds; ++round) {
        const bool last = round == rounds - 1;
        QTemporaryDir bareHome;
        const Readings bare = measure(bareProgram, {"--keep-open"}, bareHome.path(), false, false,
                                      last ? "bare Qt Widgets window" : "");
        // Which of the app runs goes first alternates from round to round.
        Readings app, kept, earlier;
        const int runs = earlierProgram ? 3 : 2;
        for (int run = 0; run < runs; ++run) {
            const int which = (run + round) % runs; // 0 the app, 1 the app keeping its pages, 2 the earlier app
            if (which == 2) {
                earlier = measure(earlierProgram, {"--content-probe", "--keep-open"}, earlierHome.path(), true, false,
                                  last ? "earlier Pyrello (later start)" : "");
                continue;
            }
            const bool keep = which == 1;
            const Readings readings =
                measure(appProgram, {"--content-probe", "--keep-open"}, home.path(), true, keep,
                        last && !keep ? "Pyrello (later start)" : "");
            (keep ? kept : app) = readings;
        }
        if (last) {
            printFilesBeyond(app.filesAfterUse, bare.filesAfterUse);
        }
        if (earlierProgram) {
            earlierFrame.add(earlier.atFirstFrame, &bare.atFirstFrame);
            earlierSettled.add(earlier.settled, &bare.settled);
            earlierUsed.add(earlier.afterUse, &bare.afterUse);
        }
        bareFrame.add(bare.atFirstFrame, nullptr);
        appFrame.add(app.atFirstFrame, &bare.atFirstFrame);
        bareSettled.add(bare.settled, nullptr);
        appSettled.add(app.settled, &bare.settled);
        appSettledKept.add(kept.settled, &bare.settled);
        bareLate.add(bare.afterUse, nullptr);
        appUsed.add(app.afterUse, &bare.afterUse);
        appUsedKept.add(kept.afterUse, &bare.afterUse);
    }
    std::printf("\nidle memory in MiB, medians (quartiles) of %d rounds; each round: the bare window, then Pyrello "
                "twice%s;\nratios are each round's own, to the bare window of that round (goal: at most 2.00)\n",
                rounds, earlierProgram ? " and the earlier build once" : "");
    if (earlierProgram) {
        std::printf("earlier build: %s\n", earlierProgram);
    }
    const auto printEarlier = [&](const Series &series) {
        if (earlierProgram) {
            series.print("earlier Pyrello");
        }
    };
    std::printf("at the first frame\n");
    bareFrame.print("bare Qt Widgets window");
    appFrame.print("Pyrello");
    printEarlier(earlierFrame);
    std::printf("3 s after the start\n");
    bareSettled.print("bare Qt Widgets window");
    appSettled.print("Pyrello");
    appSettledKept.print("Pyrello, program pages kept");
    printEarlier(earlierSettled);
    std::printf("after use: every destination once, back to the library, 5 s idle (the bare window: as late)\n");
    bareLate.print("bare Qt Widgets window");
    appUsed.print("Pyrello");
    appUsedKept.print("Pyrello, program pages kept");
    printEarlier(earlierUsed);
    std::printf("machine load (1/5/15 min): before %s, after %s\n", loadBefore.c_str(), bench::loadAverage().c_str());
    return 0;
}
