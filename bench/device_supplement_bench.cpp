// The records' part of the account export, stage by stage, over 20,000 and
// 80,000 records (one cook log entry and shopping list items, each with a
// JSON column) and no photo: the capture from the database, the device
// supplement built from it (its canonical JSON, with the digest, CRC-32 and
// format check the archive takes of it) and the archive's assembly (the
// manifest, and the archive's own checks of a supplement whose bytes changed
// after it was built; the writing of the file is account_export_bench's). Prints medians with quartiles over the rounds of
// each stage, the supplement's size and the peak resident growth over the
// three stages beside it.
//
//   ./bench/device_supplement_bench            (build Release for figures that mean something)
//   PYRELLO_EXPORT_ROUNDS=15 ./bench/device_supplement_bench

#include "core/allocator.h"
#include "core/clock.h"
#include "data/local/database_tables.h"
#include "data/local/pyrello_database.h"
#include "data/services/account_export/account_export_archive_builder.h"
#include "data/services/account_export/device_account_export_builder.h"
#include "data/services/account_export/sqlite_device_account_export_repository.h"

#include "support/bench_support.h"
#include "support/process_memory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QDateTime secondsAt(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

int stageRounds()
{
    bool ok = false;
    const int chosen = qEnvironmentVariableIntValue("PYRELLO_EXPORT_ROUNDS", &ok);
    return ok && chosen > 0 ? chosen : 7;
}

double quartile(std::vector<double> values, double at)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const double position = at * double(values.size() - 1);
    const std::size_t below = std::size_t(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - double(below));
}

void printStage(const char *label, const std::vector<double> &values, const char *unit)
{
    std::printf("  %-40s median %8.1f %s  (q1 %.1f, q3 %.1f)\n", label, quartile(values, 0.5), unit,
                quartile(values, 0.25), quartile(values, 0.75));
}

// A database of one cook log entry and `records - 1` shopping list items.
struct SupplementInputs
{
    QTemporaryDir dir{benchFolder() + QStringLiteral("/device-supplement-XXXXXX")};
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(secondsAt(1'800'000'000));

    explicit SupplementInputs(int records)
    {
        database = std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("pyrello.sqlite")));
        const qint64 t0 = 1'799'000'000;
        finish(database->insert(CookLogEntriesCompanion{
            .logId = QStringLiteral("log-1"), .recipeId = QStringLiteral("tarja"),
            .titleJson = QStringLiteral(R"({"hu":"Tarja","en":"Pork neck"})"),
            .titleFallbackLanguageCode = QStringLiteral("hu"), .subtitleJson = QStringLiteral("{}"),
            .subtitleFallbackLanguageCode = QStringLiteral("hu"), .stepsJson = QStringLiteral(R"(["Gyújts be"])"),
            .completedStepIndex = qint64(0), .startedAtUtc = secondsAt(t0), .completedAtUtc = secondsAt(t0 + 3600),
            .sourceLocale = std::optional<QString>(), .imageAssetName = QStringLiteral("tarja.webp"),
            .notes = QStringLiteral("Jó lett."), .rating = qint64(5)}));
        std::vector<ShoppingListItemsCompanion> items;
        items.reserve(std::size_t(records - 1));
        for (int i = 0; i < records - 1; ++i) {
            items.push_back(ShoppingListItemsCompanion{
                .itemId = QStringLiteral("item-%1").arg(i), .recipeId = QStringLiteral("tarja"),
                .recipeTitleJson = QStringLiteral(R"({"hu":"Tarja","en":"Pork neck"})"),
                .recipeTitleFallbackLanguageCode = QStringLiteral("hu"),
                .rawText = QStringLiteral("%1 dkg tarja, vékonyra szeletelve").arg(i),
                .normalizedKey = QStringLiteral("tarja-%1").arg(i), .isManual = i % 3 == 0, .isChecked = i % 2 == 0,
                .addedAtUtc = secondsAt(t0 + i), .updatedAtUtc = secondsAt(t0 + i + 1)});
        }
        finish(database->insertAll(std::move(items)));
    }
};

void runStages(benchmark::State &state, int records)
{
    // As in the app, whose picture cache sets this at its first decode: large
    // blocks are mapped on their own and go back to the system when freed.
    mapBlocksOnTheirOwnFrom(256 * 1024);
    SupplementInputs in(records);
    SqliteDeviceAccountExportRepository repository(in.database, in.clock);
    const DeviceAccountExportBuilder builder([](const QString &) { return nullptr; });
    const AccountExportArchiveBuilder archive;

    std::vector<double> captureMs, buildMs, assemblyMs, totalMs, peakMib;
    qint64 supplementBytes = 0;
    for (auto _ : state) {
        for (int round = 0; round < stageRounds(); ++round) {
            returnFreedMemoryToTheSystem(); // the previous round's heap goes back first
            const qint64 before = statusKib("VmRSS:");
            const bool peakRestarted = resetPeak();
            QElapsedTimer timer;
            timer.start();
            DeviceAccountExportSnapshot snapshot = finish(repository.capture(QStringLiteral("alice")));
            const qint64 captured = timer.nsecsElapsed();
            DeviceAccountExportArtifact device = builder.build(std::move(snapshot));
            const qint64 built = timer.nsecsElapsed();
            supplementBytes = device.jsonBytes.size();
            const AccountExportArchiveArtifact assembled = archive.build(std::move(device), std::nullopt);
            const qint64 done = timer.nsecsElapsed();
            benchmark::DoNotOptimize(assembled);
            captureMs.push_back(double(captured) / 1e6);
            buildMs.push_back(double(built - captured) / 1e6);
            assemblyMs.push_back(double(done - built) / 1e6);
            totalMs.push_back(double(done) / 1e6);
            if (peakRestarted) {
                peakMib.push_back(double(statusKib("VmHWM:") - before) / 1024);
            }
        }
        state.SetIterationTime(quartile(totalMs, 0.5) / 1e3);
    }

    const double supplementMib = double(supplementBytes) / (1024 * 1024);
    std::printf("\ndevice supplement of %d records: %.1f MiB of JSON; %zu rounds\n", records, supplementMib,
                totalMs.size());
    printStage("capture", captureMs, "ms");
    printStage("supplement (canonical JSON, its checks)", buildMs, "ms");
    printStage("archive assembly (manifest)", assemblyMs, "ms");
    printStage("all three", totalMs, "ms");
    if (peakMib.empty()) {
        std::printf("  peak resident growth: not measured (/proc/self/clear_refs cannot be written)\n");
    } else {
        printStage("peak resident growth", peakMib, "MiB");
        std::printf("  %-40s %.2fx the supplement\n", "", supplementMib > 0 ? quartile(peakMib, 0.5) / supplementMib : 0);
    }
    std::fflush(stdout);
    state.counters["supplement_MiB"] = supplementMib;
    state.counters["peak_growth_MiB"] = peakMib.empty() ? -1 : quartile(peakMib, 0.5);
}

void BM_DeviceSupplement20k(benchmark::State &state)
{
    runStages(state, 20'000);
}
BENCHMARK(BM_DeviceSupplement20k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_DeviceSupplement80k(benchmark::State &state)
{
    runStages(state, 80'000);
}
BENCHMARK(BM_DeviceSupplement80k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

PYRELLO_QT_BENCHMARK_MAIN()
