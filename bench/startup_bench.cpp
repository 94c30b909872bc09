// Start-up: the time from starting a process to the first painted frame of
// its window, for Pyrello and for a bare Qt Widgets window, measured the same
// way in the same run (offscreen, a throw-away HOME), and for Pyrello also the
// time to content: process start to the library's page settled (its first row
// of cards, its hero and the category chips in sight painted with their
// pictures). Pyrello is timed on a first start (it creates its
// database), on later starts over the database an earlier run left, and on
// later starts over large databases: what a year of use leaves (about 20 MB
// of cook logs with their heat curves, grill events with their dishes and
// shopping rows) and ten times that.
//
// Every round starts all programs twice: pinned to two CPUs (the first two
// this benchmark may use; a small laptop's share) and free on every CPU it may
// use, the two halves alternating which goes first. Prints, for each, the
// medians with their quartiles and each round's own ratio to the bare window's
// first frame of the same round and the same CPUs (median and quartiles); the
// goals are 1.5 for the first frame and 2.5 for the content.
//
//   ./bench/startup_bench            (build Release for figures that mean something)
//
// PYRELLO_BENCH_APP and PYRELLO_BENCH_BARE_WINDOW name other executables to
// time (a copy that a build cannot replace mid-run, another build's).
// PYRELLO_BENCH_EARLIER_APP names an earlier build of the app to time in the
// same rounds (taking turns with the app, over a database of its own),
// printed beside the app with its own ratios and each round's app / earlier
// ratio: a before and after from interleaved rounds.
// PYRELLO_BENCH_TWO_CPUS names the two CPUs of the pinned half (say "6,7",
// a pair other work on the machine leaves alone) instead of the first two;
// PYRELLO_BENCH_ROUNDS sets how many rounds are measured (30 unless set):
// more rounds narrow the quartiles of a small difference on a busy machine.
#include "support/child_process.h"

#include "data/local/pyrello_database.h"
#include "data/local/sqlite_connection.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sched.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Sample
{
    double firstFrameMs = 0;
    double contentMs = 0; // Pyrello only
    double cpuMs = 0;     // user + system time of the child, start to exit
};

// The programs started on one set of CPUs, round by round.
struct Runs
{
    std::string name;
    cpu_set_t cpus{};
    int cpuCount = 0;
    std::vector<Sample> bare;
    std::vector<Sample> first;
    std::vector<Sample> later;
    std::vector<Sample> earlierFirst; // the earlier build, when one is named
    std::vector<Sample> earlierLater;
    std::vector<std::vector<Sample>> large; // one list for each large database
    std::vector<std::vector<Sample>> earlierLarge;
};

cpu_set_t allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        std::perror("sched_getaffinity");
        std::abort();
    }
    return set;
}

// The first `count` CPUs of `from`.
cpu_set_t firstCpus(const cpu_set_t &from, int count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&set) < count; ++cpu) {
        if (CPU_ISSET(cpu, &from)) {
            CPU_SET(cpu, &set);
        }
    }
    return set;
}

// The CPUs named in `list` ("6,7"), or `otherwise` when it is unset or
// names none of `allowed`.
cpu_set_t namedCpus(const char *list, const cpu_set_t &allowed, const cpu_set_t &otherwise)
{
    if (!list || !*list) {
        return otherwise;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const char *at = list; *at;) {
        char *end = nullptr;
        const long cpu = std::strtol(at, &end, 10);
        if (end == at) {
            ++at;
            continue;
        }
        if (cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &allowed)) {
            CPU_SET(int(cpu), &set);
        }
        at = end;
    }
    return CPU_COUNT(&set) > 0 ? set : otherwise;
}

std::string cpuList(const cpu_set_t &set)
{
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            if (!text.empty()) {
                text += ',';
            }
            text += std::to_string(cpu);
        }
    }
    return text;
}

// A child started on `cpus`: the spawning thread takes them for the spawn
// (a child inherits its mask) and gives them back at once, so the
// benchmark's own reading of the pipe does not run on the child's CPUs.
class PinnedChild
{
public:
    PinnedChild(const cpu_set_t &cpus, const char *program, const std::vector<std::string> &arguments,
                const QString &home)
        : _child(spawn(cpus, program, arguments, home))
    {
    }

    bench::Child &operator*() { return *_child; }
    bench::Child *operator->() { return _child.get(); }

private:
    static std::unique_ptr<bench::Child> spawn(const cpu_set_t &cpus, const char *program,
                                               const std::vector<std::string> &arguments, const QString &home)
    {
        const cpu_set_t own = allowedCpus();
        if (sched_setaffinity(0, sizeof cpus, &cpus) != 0) {
            std::perror("sched_setaffinity");
            std::abort();
        }
        auto child = std::make_unique<bench::Child>(program, arguments, home);
        sched_setaffinity(0, sizeof own, &own);
        return child;
    }

    std::unique_ptr<bench::Child> _child;
};

// The executable named by `variable`, else `built`.
const char *executable(const char *variable, const char *built)
{
    const char *chosen = std::getenv(variable);
    return chosen && *chosen ? chosen : built;
}

Sample bareWindow(const cpu_set_t &cpus)
{
    QTemporaryDir home;
    PinnedChild child(cpus, executable("PYRELLO_BENCH_BARE_WINDOW", PYRELLO_BARE_WINDOW_EXECUTABLE), {}, home.path());
    Sample sample;
    sample.firstFrameMs = child->millisecondsTo("first-frame");
    sample.cpuMs = child->finish();
    return sample;
}

const char *appProgram()
{
    return executable("PYRELLO_BENCH_APP", PYRELLO_APP_EXECUTABLE);
}

// The earlier build named for a before and after, or null.
const char *earlierProgram()
{
    const char *chosen = std::getenv("PYRELLO_BENCH_EARLIER_APP");
    return chosen && *chosen ? chosen : nullptr;
}

// Without `home` the app gets an empty one of its own: a first start.
Sample pyrello(const char *program, const cpu_set_t &cpus, const QString &home = QString())
{
    QTemporaryDir fresh;
    PinnedChild child(cpus, program, {"--content-probe"}, home.isEmpty() ? fresh.path() : home);
    Sample sample;
    sample.firstFrameMs = child->millisecondsTo("first-frame");
    sample.contentMs = child->millisecondsTo("content");
    sample.cpuMs = child->finish();
    return sample;
}

std::vector<Runs> &allRuns()
{
    static std::vector<Runs> runs = [] {
        const cpu_set_t all = allowedCpus();
        Runs two;
        two.name = "2 CPUs";
        two.cpus = namedCpus(std::getenv("PYRELLO_BENCH_TWO_CPUS"), all, firstCpus(all, 2));
        Runs every;
        every.name = "all CPUs";
        every.cpus = all;
        std::vector<Runs> result{two, every};
        for (Runs &r : result) {
            r.cpuCount = CPU_COUNT(&r.cpus);
        }
        return result;
    }();
    return runs;
}

// A database of the size a long use leaves, in a home of its own (and one for
// the earlier build, whose starts must not meet the app's). The app's first
// run makes it; rows are added to it with SQL of the app's schema, cook by
// cook (each cook with its two heat curves of three hours, a minute apart,
// and the shopping rows of its recipe; every fifth one with a grill event of
// six dishes), until the file holds `megabytes`.
struct LargeDatabase
{
    explicit LargeDatabase(int size)
        : megabytes(size)
    {
    }

    int megabytes;
    QTemporaryDir home;
    QTemporaryDir earlierHome;
    qint64 bytes = 0;
};

QString databaseIn(const QTemporaryDir &home)
{
    return QDir(home.path()).filePath(QStringLiteral("Documents/") + QLatin1String(PyrelloDatabase::fileName));
}

// Rows for `cooks` cooks numbered from `first`, in one transaction.
void addCooks(SqliteConnection &db, int first, int cooks)
{
    const std::string from = std::to_string(first);
    const std::string to = std::to_string(first + cooks - 1);
    const std::string numbers =
        "WITH RECURSIVE n(i) AS (SELECT " + from + " UNION ALL SELECT i + 1 FROM n WHERE i < " + to + ") ";
    // A cook every day and a half, from 2023 on; its heat curves start at its start.
    const std::string started = "(1672531200 + i * 129600)";
    db.exec("BEGIN");
    db.exec(numbers
            + "INSERT INTO cook_log_entries (log_id, recipe_id, title_json, title_fallback_language_code, "
              "subtitle_json, subtitle_fallback_language_code, steps_json, completed_step_index, started_at_utc, "
              "completed_at_utc, source_locale, image_asset_name, notes, rating) SELECT printf('log-%08d', i), "
              "printf('recipe-%03d', i % 117), '{\"en\":\"Smoked pork shoulder\",\"hu\":\"Füstölt tarja\"}', 'en', "
              "'{\"en\":\"Low and slow over oak\",\"hu\":\"Lassan, tölgyfán\"}', 'en', "
              "'[' || replace(hex(zeroblob(12)), '00', '\"Keep the lid closed and hold the grate at 120 degrees "
              "while the bark sets.\",') || '\"Rest it.\"]', 8, "
            + started + ", " + started
            + " + 10800, 'en', NULL, 'Took the shoulder off at 93 degrees; next time a little more salt in the rub.', "
              "1 + i % 5 FROM n");
    for (const char *channel : {"'1f0e9c4b2a7d3e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7'",
                                "'7d6c5b4a39281706f5e4d3c2b1a0918273645546372819a0b1c2d3e4f5061728'"}) {
        db.exec(numbers + ", m(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM m WHERE j < 179) "
                + "INSERT INTO cook_log_probe_samples (log_id, channel_key_hash, provider_id, transport, kind, "
                  "temperature_milli_celsius, sample_bucket_utc, measured_at_utc, received_at_utc) SELECT "
                  "printf('log-%08d', i), "
                + channel + ", 'simulator', 'simulator', 'foodCore', 4000 + j * 500 + i % 7, " + started + " + j * 60, "
                + started + " + j * 60 + 3, " + started + " + j * 60 + 4 FROM n, m");
    }
    db.exec(numbers + ", k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 11) "
            + "INSERT INTO shopping_list_items (item_id, recipe_id, recipe_title_json, "
              "recipe_title_fallback_language_code, raw_text, normalized_key, is_manual, is_checked, added_at_utc, "
              "updated_at_utc) SELECT printf('item-%08d-%02d', i, j), printf('recipe-for-cook-%08d', i), "
              "'{\"en\":\"Smoked pork shoulder\"}', 'en', printf('%d g pork shoulder, bone in, part %d', 1000 + j, j), "
              "printf('pork shoulder %d', j), 0, j % 2, "
            + started + " - 86400, " + started + " FROM n, k");
    db.exec(numbers
            + "INSERT INTO grill_events (account_scope, event_id, name, serving_at_utc, cooking_capacity, "
              "preparation_capacity, grill_profile_id, grill_name_snapshot, reminder_enabled, created_at_utc, "
              "updated_at_utc, server_version, deleted_at_utc) SELECT 'anonymous', printf('event-%08d', i), "
              "printf('Saturday grill %d', i), "
            + started + " + 7200, 2, NULL, NULL, NULL, 1, " + started + " - 604800, " + started
            + " - 604800, NULL, NULL FROM n WHERE i % 5 = 0");
    db.exec(numbers + ", d(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM d WHERE j < 5) "
            + "INSERT INTO grill_event_items (account_scope, event_id, recipe_id, added_at_utc) SELECT 'anonymous', "
              "printf('event-%08d', i), printf('recipe-%03d', (i + j * 13) % 117), "
            + started + " - 604800 FROM n, d WHERE i % 5 = 0");
    db.exec("COMMIT");
}

// Fills the database the app made in `home` until it holds `megabytes`.
qint64 fill(const QTemporaryDir &home, int megabytes)
{
    const QString file = databaseIn(home);
    {
        SqliteConnection db(file);
        constexpr int cooksAtOnce = 50;
        for (int first = 1;
             db.integerPragma("PRAGMA page_count") * db.integerPragma("PRAGMA page_size") < qint64(megabytes) << 20;
             first += cooksAtOnce) {
            addCooks(db, first, cooksAtOnce);
        }
    }
    return QFileInfo(file).size();
}

std::array<LargeDatabase, 2> &largeDatabases()
{
    static std::array<LargeDatabase, 2> databases{LargeDatabase(20), LargeDatabase(200)};
    return databases;
}

// One round: on each set of CPUs a bare window, a first start, a later start
// and a start over each large database, one after the other, so a drift of
// the machine's speed hits all alike (with an earlier build, its starts too,
// the builds taking turns going first); the sets take turns going first.
void BM_StartupRound(benchmark::State &state)
{
    static QTemporaryDir home, earlierHome; // the database a first run left, for every later start
    static const bool prepared = [] {
        pyrello(appProgram(), allRuns().back().cpus, home.path());
        if (earlierProgram()) {
            pyrello(earlierProgram(), allRuns().back().cpus, earlierHome.path());
        }
        for (LargeDatabase &large : largeDatabases()) {
            pyrello(appProgram(), allRuns().back().cpus, large.home.path());
            large.bytes = fill(large.home, large.megabytes);
            if (earlierProgram()) {
                pyrello(earlierProgram(), allRuns().back().cpus, large.earlierHome.path());
                fill(large.earlierHome, large.megabytes);
            }
        }
        for (Runs &r : allRuns()) {
            r.large.resize(largeDatabases().size());
            r.earlierLarge.resize(largeDatabases().size());
        }
        return true;
    }();
    Q_UNUSED(prepared);
    std::vector<Runs> &runs = allRuns();
    static std::size_t round = 0;
    for (auto _ : state) {
        double laterContent = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            Runs &r = runs[(i + round) % runs.size()];
            r.bare.push_back(bareWindow(r.cpus));
            const auto startApp = [&r] {
                r.first.push_back(pyrello(appProgram(), r.cpus));
                r.later.push_back(pyrello(appProgram(), r.cpus, home.path()));
                for (std::size_t d = 0; d < largeDatabases().size(); ++d) {
                    r.large[d].push_back(pyrello(appProgram(), r.cpus, largeDatabases()[d].home.path()));
                }
            };
            const auto startEarlier = [&r] {
                r.earlierFirst.push_back(pyrello(earlierProgram(), r.cpus));
                r.earlierLater.push_back(pyrello(earlierProgram(), r.cpus, earlierHome.path()));
                for (std::size_t d = 0; d < largeDatabases().size(); ++d) {
                    r.earlierLarge[d].push_back(
                        pyrello(earlierProgram(), r.cpus, largeDatabases()[d].earlierHome.path()));
                }
            };
            if (!earlierProgram()) {
                startApp();
            } else if (round % 2 == 0) {
                startApp();
                startEarlier();
            } else {
                startEarlier();
                startApp();
            }
            laterContent += r.later.back().contentMs;
        }
        ++round;
        state.SetIterationTime(laterContent / runs.size() / 1000.0);
    }
}

constexpr std::size_t warmUpRounds = 3;
BENCHMARK(BM_StartupRound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(warmUpRounds);
// The rounds measured: PYRELLO_BENCH_ROUNDS, else 30.
benchmark::IterationCount measuredRounds()
{
    const char *asked = std::getenv("PYRELLO_BENCH_ROUNDS");
    const long rounds = asked ? std::strtol(asked, nullptr, 10) : 0;
    return rounds > 0 ? rounds : 30;
}
BENCHMARK(BM_StartupRound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(measuredRounds());

// The value below which `fraction` of `values` lie (linear between ranks).
double quantile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const double rank = fraction * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(rank));
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (rank - static_cast<double>(low));
}

struct Spread
{
    double q1, median, q3;
};

Spread spread(const std::vector<double> &values)
{
    return {quantile(values, 0.25), quantile(values, 0.5), quantile(values, 0.75)};
}

std::vector<double> field(const std::vector<Sample> &samples, double Sample::*member)
{
    std::vector<double> values;
    for (const Sample &s : samples) {
        values.push_back(s.*member);
    }
    return values;
}

// Each round's own ratio to the bare window's first frame of that round: a
// round times all programs within a fraction of a second, so a drift of the
// machine's speed during the run moves both sides of it alike.
std::vector<double> roundRatios(const std::vector<Sample> &samples, double Sample::*member,
                                const std::vector<Sample> &bare)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(samples.size(), bare.size()); ++i) {
        ratios.push_back(samples[i].*member / bare[i].firstFrameMs);
    }
    return ratios;
}

void printLine(const char *program, const char *what, const std::vector<double> &ms, const std::vector<double> &ratios,
               const char *goal)
{
    const Spread t = spread(ms);
    std::printf("  %-21s %-12s %7.1f ms (%6.1f-%6.1f)", program, what, t.median, t.q1, t.q3);
    if (!ratios.empty()) {
        const Spread r = spread(ratios);
        std::printf("   ratio %5.2f (%4.2f-%4.2f)  goal <= %s", r.median, r.q1, r.q3, goal);
    }
    std::printf("\n");
}

// Each round's own ratio of one figure to another (the app's to the earlier
// build's, a large database's to a small one's).
void printPaired(const char *what, const std::vector<Sample> &top, const std::vector<Sample> &bottom,
                 double Sample::*member, const char *ratio)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(top.size(), bottom.size()); ++i) {
        ratios.push_back(top[i].*member / bottom[i].*member);
    }
    const Spread r = spread(ratios);
    std::printf("  %-44s %s %5.3f (%5.3f-%5.3f)\n", what, ratio, r.median, r.q1, r.q3);
}

void printRuns(const Runs &r)
{
    std::printf("\n%s (%s), medians (quartiles) of %zu rounds; ratios are each round's own, to the bare "
                "window's first frame:\n",
                r.name.c_str(), cpuList(r.cpus).c_str(), r.bare.size());
    const std::vector<double> bareFrame = field(r.bare, &Sample::firstFrameMs);
    printLine("bare Qt Widgets window", "first frame", bareFrame, {}, "");
    // The starts of one program: first, later, then over each large database.
    const auto startsOf = [](const std::vector<Sample> &first, const std::vector<Sample> &later,
                             const std::vector<std::vector<Sample>> &large) {
        std::vector<std::pair<std::string, const std::vector<Sample> *>> starts{{"first start", &first},
                                                                                {"later starts", &later}};
        for (std::size_t d = 0; d < large.size(); ++d) {
            starts.emplace_back(std::to_string(largeDatabases()[d].megabytes) + " MB", &large[d]);
        }
        return starts;
    };
    const auto printStarts = [&r](const char *program, const auto &starts) {
        for (const auto &[start, samples] : starts) {
            printLine((std::string(program) + ", " + start).c_str(), "first frame",
                      field(*samples, &Sample::firstFrameMs), roundRatios(*samples, &Sample::firstFrameMs, r.bare),
                      "1.50");
            printLine("", "content", field(*samples, &Sample::contentMs),
                      roundRatios(*samples, &Sample::contentMs, r.bare), "2.50");
        }
    };
    const auto appStarts = startsOf(r.first, r.later, r.large);
    printStarts("Pyrello", appStarts);
    // Each large database's figures beside the later starts over a small one, round by round.
    for (std::size_t d = 2; d < appStarts.size(); ++d) {
        printPaired((appStarts[d].first + " / later starts, first frame").c_str(), *appStarts[d].second, r.later,
                    &Sample::firstFrameMs, "large / small");
        printPaired((appStarts[d].first + " / later starts, content").c_str(), *appStarts[d].second, r.later,
                    &Sample::contentMs, "large / small");
    }
    if (!r.earlierFirst.empty()) {
        const auto earlierStarts = startsOf(r.earlierFirst, r.earlierLater, r.earlierLarge);
        printStarts("earlier", earlierStarts);
        for (std::size_t i = 0; i < appStarts.size(); ++i) {
            printPaired((appStarts[i].first + ", first frame").c_str(), *appStarts[i].second, *earlierStarts[i].second,
                        &Sample::firstFrameMs, "app / earlier");
            printPaired((appStarts[i].first + ", content").c_str(), *appStarts[i].second, *earlierStarts[i].second,
                        &Sample::contentMs, "app / earlier");
        }
    }
    const Spread bareCpu = spread(field(r.bare, &Sample::cpuMs));
    std::printf("  cpu, whole run: bare %.1f ms", bareCpu.median);
    for (const auto &[name, samples] : {std::pair{"first start", &r.first}, std::pair{"later starts", &r.later}}) {
        const Spread cpu = spread(field(*samples, &Sample::cpuMs));
        std::printf(", %s %.1f ms (%.2fx)", name, cpu.median, cpu.median / bareCpu.median);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const std::string loadBefore = bench::loadAverage();
    if (earlierProgram()) {
        std::printf("earlier build: %s\n", earlierProgram());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nprocess start to first frame and to content (the library's first row of cards, hero and\n"
                "chips in sight painted with their pictures), offscreen; the large databases hold");
    for (const LargeDatabase &large : largeDatabases()) {
        std::printf(" %.1f MB", double(large.bytes) / (1 << 20));
    }
    std::printf(":\n");
    for (Runs &r : allRuns()) {
        // The warm-up rounds' samples are left out.
        std::vector<std::vector<Sample> *> lists{&r.bare, &r.first, &r.later, &r.earlierFirst, &r.earlierLater};
        for (std::size_t d = 0; d < r.large.size(); ++d) {
            lists.push_back(&r.large[d]);
            lists.push_back(&r.earlierLarge[d]);
        }
        for (std::vector<Sample> *samples : lists) {
            samples->erase(samples->begin(), samples->begin() + std::min(warmUpRounds, samples->size()));
        }
        if (!r.bare.empty()) {
            printRuns(r);
        }
    }
    std::printf("machine load (1/5/15 min): before %s, after %s\n", loadBefore.c_str(), bench::loadAverage().c_str());
    return 0;
}
