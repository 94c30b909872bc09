// Idle memory: the resident set of Pyrello 3 s after its start against that of
// a bare Qt Widgets window, both started the same way (offscreen, a throw-away
// HOME, kept open) and measured one after the other in each round. Pyrello
// starts over the database an earlier run left (a later start). Prints the
// medians of RSS and PSS, the median of each round's ratio (goal: at most 2)
// and, for the last round, where the app's memory is: an smaps breakdown by
// kind of mapping, with every large anonymous mapping on its own line.
//
//   ./bench/idle_memory_bench [rounds]      (build Release for figures that mean something)
#include "support/child_process.h"

#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

constexpr auto settle = std::chrono::seconds(3);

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

struct Run
{
    Memory atFirstFrame;
    Memory settled;
    bool contentShown = false;
};

// Starts `program`, waits for its first frame and then until 3 s after its
// start, and measures it; with `breakdown` it also prints its smaps.
Run measure(const char *program, const std::vector<std::string> &arguments, const QString &home,
            const char *breakdown)
{
    bench::Child child(program, arguments, home);
    child.millisecondsTo("first-frame");
    Run run;
    run.atFirstFrame = rollup(child.pid());
    std::this_thread::sleep_until(child.start() + settle);
    run.settled = rollup(child.pid());
    if (breakdown) {
        printBreakdown(breakdown, child.pid(), program);
    }
    child.finish(true);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string loadBefore = bench::loadAverage();
    QTemporaryDir home; // the database a first run left, for every start
    {
        bench::Child first(PYRELLO_APP_EXECUTABLE, {"--content-probe"}, home.path());
        first.millisecondsTo("content");
        first.finish();
    }
    std::vector<double> bareRss, bareFrameRss, appRss, appFrameRss, barePss, appPss, ratios, pssRatios;
    for (int round = 0; round < rounds; ++round) {
        const bool last = round == rounds - 1;
        QTemporaryDir bareHome;
        const Run bare = measure(PYRELLO_BARE_WINDOW_EXECUTABLE, {"--keep-open"}, bareHome.path(),
                                 last ? "bare Qt Widgets window, 3 s after start" : nullptr);
        const Run app = measure(PYRELLO_APP_EXECUTABLE, {"--content-probe", "--keep-open"}, home.path(),
                                last ? "Pyrello (later start), 3 s after start" : nullptr);
        bareRss.push_back(bare.settled.rssMiB);
        bareFrameRss.push_back(bare.atFirstFrame.rssMiB);
        barePss.push_back(bare.settled.pssMiB);
        appRss.push_back(app.settled.rssMiB);
        appFrameRss.push_back(app.atFirstFrame.rssMiB);
        appPss.push_back(app.settled.pssMiB);
        ratios.push_back(app.settled.rssMiB / bare.settled.rssMiB);
        pssRatios.push_back(app.settled.pssMiB / bare.settled.pssMiB);
    }
    std::printf("\nidle memory, medians of %d rounds (each: the bare window, then Pyrello):\n", rounds);
    std::printf("                            RSS at first frame   RSS after 3 s   PSS after 3 s\n");
    std::printf("  bare Qt Widgets window    %8.1f MiB        %8.1f MiB    %8.1f MiB\n", bench::median(bareFrameRss),
                bench::median(bareRss), bench::median(barePss));
    std::printf("  Pyrello, later start      %8.1f MiB        %8.1f MiB    %8.1f MiB\n", bench::median(appFrameRss),
                bench::median(appRss), bench::median(appPss));
    std::printf("  ratio after 3 s, round by round: RSS %.2f, PSS %.2f (goal: at most 2.00)\n", bench::median(ratios),
                bench::median(pssRatios));
    std::printf("machine load (1/5/15 min): before %s, after %s\n", loadBefore.c_str(), bench::loadAverage().c_str());
    return 0;
}
