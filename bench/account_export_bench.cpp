// The offline account export end to end (capture, photo reading and hashing,
// the device supplement, the archive's checks, and writing the stored ZIP to
// its file, flushed to disk), over two data sets:
//   - photos: 20,000 records with 60 photos of 1.5 MB (an archive of ~92 MiB);
//   - records: 80,000 records and no photo (~23 MiB).
// Each round runs the export twice, then the yardstick: Python's zipfile
// writing the same entries again, stored, with a SHA-256 of each and an fsync
// (support/export_yardstick.py; left out, with a line saying so, without
// python3). The first export's peak resident memory is watched (a thread
// samples it every 2 ms); the second is timed alone, as a person waits for
// it. Prints medians with quartiles over the rounds of the timed export, of
// its writing of the file, and of the yardstick, the export's ratio to the
// yardstick (each round's own), and the watched export's peak resident
// growth beside the archive's size.
//
//   ./bench/account_export_bench            (build Release for figures that mean something)
//   PYRELLO_EXPORT_ROUNDS=15 ./bench/account_export_bench
//
// The app hashes large inputs through the signatures module's OpenSSL when
// the module stands beside the program; the build puts it beside this
// benchmark too.

#include "core/allocator.h"
#include "core/clock.h"
#include "data/local/database_tables.h"
#include "data/local/pyrello_database.h"
#include "data/services/account_export/account_export_coordinator.h"
#include "data/services/account_export/account_export_server_api.h"
#include "data/services/account_export/device_account_export_service.h"
#include "data/services/account_export/sqlite_device_account_export_repository.h"

#include "support/bench_support.h"
#include "support/process_memory.h"
#include "support/fake_auth_gateway.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr qint64 photoBytes = 1'500'000;

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

int rounds()
{
    bool ok = false;
    const int chosen = qEnvironmentVariableIntValue("PYRELLO_EXPORT_ROUNDS", &ok);
    return ok && chosen > 0 ? chosen : 7;
}

// The largest growth of the resident set from its start (or a given baseline)
// to its stop, in KiB.
// The kernel's peak (reset at the start) sees memory that was unmapped, but
// not memory the allocator handed back by madvise, as a trimmed heap is: the
// resident set is also sampled every 2 ms, and the larger figure counts.
class PeakWatch
{
public:
    explicit PeakWatch(qint64 baselineKib = -1)
        : _before(baselineKib >= 0 ? baselineKib : statusKib("VmRSS:"))
        , _kernelPeak(resetPeak())
        , _thread([this] {
            while (!_stop.load()) {
                _sampled = std::max(_sampled.load(), statusKib("VmRSS:"));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {
    }
    ~PeakWatch()
    {
        if (_thread.joinable()) {
            stop();
        }
    }
    PeakWatch(const PeakWatch &) = delete;
    PeakWatch &operator=(const PeakWatch &) = delete;

    // The kernel's peak so far (before another watch resets it).
    qint64 kernelPeak() const { return _kernelPeak ? statusKib("VmHWM:") : 0; }

    // `seenKib`: a peak another watch read meanwhile.
    qint64 stop(qint64 seenKib = 0)
    {
        _stop = true;
        _thread.join();
        return std::max({_sampled.load(), statusKib("VmRSS:"), kernelPeak(), seenKib}) - _before;
    }

private:
    qint64 _before;
    bool _kernelPeak;
    std::atomic<bool> _stop{false};
    std::atomic<qint64> _sampled{0};
    std::thread _thread;
};

struct Spread
{
    double median = 0, q1 = 0, q3 = 0;
};

double quantile(std::vector<double> sorted, double at)
{
    if (sorted.empty()) {
        return 0;
    }
    const double position = at * double(sorted.size() - 1);
    const std::size_t below = std::size_t(position);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (position - double(below));
}

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {quantile(values, 0.5), quantile(values, 0.25), quantile(values, 0.75)};
}

// Writes the archive to a file through the app's own writer, timing it and
// taking the peak resident growth of the writing alone.
class FileSaver final : public AccountExportFileSaver
{
public:
    explicit FileSaver(QString path)
        : _path(std::move(path))
    {
    }
    QCoro::Task<AccountExportSaveResult> save(AccountExportArchiveWriter write, QString) override
    {
        if (!watchMemory) {
            QElapsedTimer timer;
            timer.start();
            writeAccountExportFile(_path, write);
            seconds = double(timer.nsecsElapsed()) / 1e9;
            co_return AccountExportSaveResult{AccountExportSaveStatus::Saved, _path};
        }
        peakBeforeKib = statusKib("VmHWM:"); // the export's kernel peak so far, before the reset
        PeakWatch watch;
        writeAccountExportFile(_path, write);
        growthKib = watch.stop();
        co_return AccountExportSaveResult{AccountExportSaveStatus::Saved, _path};
    }
    // Timed rounds run without the memory watch, whose sampling thread would
    // take a share of the export's processors.
    bool watchMemory = false;
    double seconds = 0; // writing the file (with its flush to disk), in a timed round
    qint64 peakBeforeKib = 0;
    qint64 growthKib = 0; // peak resident growth while writing, in a watched round

private:
    QString _path;
};

// A database of `records` records (one cook log entry, its photos' rows and
// shopping list items for the rest) and `photos` photo files of 1.5 MB.
struct Inputs
{
    QTemporaryDir dir{benchFolder() + QStringLiteral("/account-export-XXXXXX")};
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(1'800'000'000));
    QString photoFolder = dir.filePath(QStringLiteral("photos"));

    Inputs(int records, int photos)
    {
        QDir().mkpath(photoFolder);
        database = std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("pyrello.sqlite")));
        const qint64 t0 = 1'799'000'000;
        finish(database->insert(CookLogEntriesCompanion{
            .logId = QStringLiteral("log-1"), .recipeId = QStringLiteral("tarja"),
            .titleJson = QStringLiteral(R"({"hu":"Tarja"})"), .titleFallbackLanguageCode = QStringLiteral("hu"),
            .subtitleJson = QStringLiteral("{}"), .subtitleFallbackLanguageCode = QStringLiteral("hu"),
            .stepsJson = QStringLiteral("[]"), .completedStepIndex = qint64(0), .startedAtUtc = at(t0),
            .completedAtUtc = at(t0 + 3600), .sourceLocale = std::optional<QString>(),
            .imageAssetName = QStringLiteral("tarja.webp"), .notes = QStringLiteral("Jó lett."),
            .rating = qint64(5)}));
        QRandomGenerator random(7);
        std::vector<CookLogPhotosCompanion> photoRows;
        for (int i = 0; i < photos; ++i) {
            const QString key = QStringLiteral("photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            QByteArray bytes(photoBytes, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            QFile file(QDir(photoFolder).filePath(key));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            photoRows.push_back(CookLogPhotosCompanion{
                .photoId = QStringLiteral("photo-%1").arg(i), .logId = QStringLiteral("log-1"), .storageKey = key,
                .byteLength = photoBytes, .width = qint64(1600), .height = qint64(1200), .addedAtUtc = at(t0 + i)});
        }
        finish(database->insertAll(std::move(photoRows)));
        std::vector<ShoppingListItemsCompanion> items;
        for (int i = 0; i < records - photos - 1; ++i) {
            items.push_back(ShoppingListItemsCompanion{
                .itemId = QStringLiteral("item-%1").arg(i), .recipeId = QStringLiteral("tarja"),
                .recipeTitleJson = QStringLiteral(R"({"hu":"Tarja"})"),
                .recipeTitleFallbackLanguageCode = QStringLiteral("hu"),
                .rawText = QStringLiteral("%1 dkg tarja, vékonyra szeletelve").arg(i),
                .normalizedKey = QStringLiteral("tarja-%1").arg(i), .isManual = i % 3 == 0, .isChecked = i % 2 == 0,
                .addedAtUtc = at(t0 + i), .updatedAtUtc = at(t0 + i + 1)});
        }
        finish(database->insertAll(std::move(items)));
    }

    PhotoFileOpener opener() const
    {
        return [root = photoFolder](const QString &key) { return openPhotoFile(QDir(root).filePath(key)); };
    }
};

// One round of the yardstick over the entries of `archive`: its seconds, or
// a negative number when it did not run.
double yardstickSeconds(const QString &python, const QString &archive, const QString &workFolder)
{
    QProcess process;
    process.start(python, {QStringLiteral(PYRELLO_EXPORT_YARDSTICK), archive, workFolder});
    if (!process.waitForFinished(300'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "the yardstick failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    bool ok = false;
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

void printSpread(const char *label, const std::vector<double> &values, const char *unit)
{
    const Spread s = spreadOf(values);
    std::printf("  %-44s median %8.3f %s  (q1 %.3f, q3 %.3f)\n", label, s.median, unit, s.q1, s.q3);
}

void runExport(benchmark::State &state, const char *name, int records, int photos)
{
    // As in the app, whose picture cache sets this at its first decode: large
    // blocks are mapped on their own and go back to the system when freed.
    mapBlocksOnTheirOwnFrom(256 * 1024);
    Inputs in(records, photos);
    const QString archivePath = in.dir.filePath(QStringLiteral("export.zip"));
    auto gateway = std::make_shared<FakeAuthGateway>();
    const AuthSession session = sessionOf(QStringLiteral("alice"));
    gateway->setSession(session);
    auto saver = std::make_shared<FileSaver>(archivePath);
    DefaultAccountExportCoordinator coordinator(AccountExportCoordinatorDependencies{
        gateway, nullptr,
        std::make_shared<DeviceAccountExportService>(
            std::make_shared<SqliteDeviceAccountExportRepository>(in.database, in.clock), in.opener()),
        std::make_shared<DisabledAccountExportServerApi>(), std::make_shared<const AccountExportArchiveBuilder>(),
        saver});
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString yardFolder = in.dir.filePath(QStringLiteral("yardstick"));
    QDir().mkpath(yardFolder);

    std::vector<double> exportSeconds, saveSeconds, yardSeconds, ratios, peakGrowthMib, savePeakGrowthMib;
    // Every round's growth counts from the process before its first export:
    // what the allocator keeps of an export (the top of a pooled thread's
    // heap, which trimming does not give back) stays resident for the next.
    returnFreedMemoryToTheSystem();
    const qint64 beforeFirstExport = statusKib("VmRSS:");
    for (auto _ : state) {
        for (int round = 0; round < rounds(); ++round) {
            // The peak of one export, watched; then one timed as a person
            // waits for it, with nothing else running.
            {
                saver->watchMemory = true;
                PeakWatch watch(beforeFirstExport);
                benchmark::DoNotOptimize(finish(coordinator.create(session, false, QString())));
                peakGrowthMib.push_back(double(watch.stop(saver->peakBeforeKib)) / 1024);
                savePeakGrowthMib.push_back(double(saver->growthKib) / 1024);
                saver->watchMemory = false;
            }
            QElapsedTimer timer;
            timer.start();
            const AccountExportResult result = finish(coordinator.create(session, false, QString()));
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            benchmark::DoNotOptimize(result);
            exportSeconds.push_back(seconds);
            saveSeconds.push_back(saver->seconds);
            if (!python.isEmpty()) {
                const double yard = yardstickSeconds(python, archivePath, yardFolder);
                if (yard > 0) {
                    yardSeconds.push_back(yard);
                    ratios.push_back(seconds / yard);
                }
            }
        }
        state.SetIterationTime(spreadOf(exportSeconds).median);
    }

    const double archiveMib = double(QFileInfo(archivePath).size()) / (1024 * 1024);
    std::printf("\naccount export, %s: %d records, %d photos, an archive of %.1f MiB; %zu rounds, each an export "
                "watched for memory, one timed, then the yardstick\n",
                name, records, photos, archiveMib, exportSeconds.size());
    printSpread("export, end to end", exportSeconds, "s");
    printSpread("  of which writing the file (with fsync)", saveSeconds, "s");
    if (yardSeconds.empty()) {
        std::printf("  yardstick left out: %s\n",
                    python.isEmpty() ? "no python3 on the PATH" : "the yardstick did not run (see above)");
    } else {
        printSpread("python zipfile, stored + sha256 + fsync", yardSeconds, "s");
        printSpread("export / python (each round's own)", ratios, "x");
    }
    {
        const Spread peak = spreadOf(peakGrowthMib);
        std::printf("  %-44s median %8.1f MiB (q1 %.1f, q3 %.1f), first round %.1f MiB, beside the %.1f MiB "
                    "archive (%.2fx)\n",
                    "peak resident growth from before the first", peak.median, peak.q1, peak.q3, peakGrowthMib.front(),
                    archiveMib, archiveMib > 0 ? peak.median / archiveMib : 0.0);
        const Spread writing = spreadOf(savePeakGrowthMib);
        std::printf("  %-44s median %8.1f MiB (q1 %.1f, q3 %.1f)\n", "  of which while writing the file", writing.median,
                    writing.q1, writing.q3);
    }
    std::fflush(stdout);

    state.counters["archive_MiB"] = archiveMib;
    state.counters["export_s"] = spreadOf(exportSeconds).median;
    state.counters["save_s"] = spreadOf(saveSeconds).median;
    state.counters["python_s"] = yardSeconds.empty() ? -1 : spreadOf(yardSeconds).median;
    state.counters["ratio"] = ratios.empty() ? -1 : spreadOf(ratios).median;
    state.counters["peak_growth_MiB"] = peakGrowthMib.empty() ? -1 : spreadOf(peakGrowthMib).median;
}

void BM_AccountExportWithPhotos(benchmark::State &state)
{
    runExport(state, "photos", 20'000, 60);
}
BENCHMARK(BM_AccountExportWithPhotos)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_AccountExportOfRecords(benchmark::State &state)
{
    runExport(state, "records", 80'000, 0);
}
BENCHMARK(BM_AccountExportOfRecords)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

PYRELLO_QT_BENCHMARK_MAIN()
