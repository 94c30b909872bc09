// The offline account export end to end (capture, photo reading and hashing,
// the device supplement, the stored ZIP and writing the file) over 20,000
// records with 60 photos of 1.5 MB, beside `zip -0` of the same files in the
// same run. Figures: the wall time of each (and of writing the file, which
// QSaveFile flushes to disk), the archive's size and the export's peak
// resident growth over the process before it, with its ratio to the archive.

#include "core/clock.h"
#include "data/local/database_tables.h"
#include "data/local/pyrello_database.h"
#include "data/services/account_export/account_export_coordinator.h"
#include "data/services/account_export/account_export_server_api.h"
#include "data/services/account_export/device_account_export_service.h"
#include "data/services/account_export/sqlite_device_account_export_repository.h"

#include "support/bench_support.h"
#include "support/fake_auth_gateway.h"
#include "support/task_helpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int recordCount = 20'000;
constexpr int photoCount = 60;
constexpr qint64 photoBytes = 1'500'000;

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Resident set figures of this process in KiB ("VmRSS", "VmHWM").
qint64 statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// The largest resident set seen while it runs, sampled every 2 ms, in KiB.
class PeakSampler
{
public:
    PeakSampler()
        : _thread([this] {
            while (!_stop.load()) {
                _peak = std::max(_peak.load(), statusKib("VmRSS:"));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {
    }
    qint64 stop()
    {
        _stop = true;
        _thread.join();
        return std::max(_peak.load(), statusKib("VmRSS:"));
    }

private:
    std::atomic<bool> _stop{false};
    std::atomic<qint64> _peak{0};
    std::thread _thread;
};

// Writes the archive to a file through the app's own writer.
class FileSaver final : public AccountExportFileSaver
{
public:
    explicit FileSaver(QString path)
        : _path(std::move(path))
    {
    }
    QCoro::Task<AccountExportSaveResult> save(QByteArray bytes, QString) override
    {
        size = bytes.size();
        QElapsedTimer timer;
        timer.start();
        writeAccountExportFile(_path, bytes);
        seconds = double(timer.nsecsElapsed()) / 1e9;
        co_return AccountExportSaveResult{AccountExportSaveStatus::saved, _path};
    }
    qint64 size = 0;
    double seconds = 0; // writing the file (with its flush to disk)

private:
    QString _path;
};

struct Inputs
{
    QTemporaryDir dir{benchFolder() + QStringLiteral("/account-export-XXXXXX")};
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(1'800'000'000));
    QString photos = dir.filePath(QStringLiteral("photos"));

    Inputs()
    {
        QDir().mkpath(photos);
        database = std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("pyrello.sqlite")));
        const qint64 t0 = 1'799'000'000;
        runTask(database->insert(CookLogEntriesCompanion{
            .logId = QStringLiteral("log-1"), .recipeId = QStringLiteral("tarja"),
            .titleJson = QStringLiteral(R"({"hu":"Tarja"})"), .titleFallbackLanguageCode = QStringLiteral("hu"),
            .subtitleJson = QStringLiteral("{}"), .subtitleFallbackLanguageCode = QStringLiteral("hu"),
            .stepsJson = QStringLiteral("[]"), .completedStepIndex = qint64(0), .startedAtUtc = at(t0),
            .completedAtUtc = at(t0 + 3600), .sourceLocale = std::optional<QString>(),
            .imageAssetName = QStringLiteral("tarja.webp"), .notes = QStringLiteral("Jó lett."),
            .rating = qint64(5)}));
        QRandomGenerator random(7);
        std::vector<CookLogPhotosCompanion> photoRows;
        for (int i = 0; i < photoCount; ++i) {
            const QString key = QStringLiteral("photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            QByteArray bytes(photoBytes, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            QFile file(QDir(photos).filePath(key));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            photoRows.push_back(CookLogPhotosCompanion{
                .photoId = QStringLiteral("photo-%1").arg(i), .logId = QStringLiteral("log-1"), .storageKey = key,
                .byteLength = photoBytes, .width = qint64(1600), .height = qint64(1200), .addedAtUtc = at(t0 + i)});
        }
        runTask(database->insertAll(std::move(photoRows)));
        std::vector<ShoppingListItemsCompanion> items;
        for (int i = 0; i < recordCount - photoCount - 1; ++i) {
            items.push_back(ShoppingListItemsCompanion{
                .itemId = QStringLiteral("item-%1").arg(i), .recipeId = QStringLiteral("tarja"),
                .recipeTitleJson = QStringLiteral(R"({"hu":"Tarja"})"),
                .recipeTitleFallbackLanguageCode = QStringLiteral("hu"),
                .rawText = QStringLiteral("%1 dkg tarja, vékonyra szeletelve").arg(i),
                .normalizedKey = QStringLiteral("tarja-%1").arg(i), .isManual = i % 3 == 0, .isChecked = i % 2 == 0,
                .addedAtUtc = at(t0 + i), .updatedAtUtc = at(t0 + i + 1)});
        }
        runTask(database->insertAll(std::move(items)));
    }

    PhotoBytesReader reader() const
    {
        return [root = photos](const QString &key) { return readWholePhotoFile(QDir(root).filePath(key)); };
    }
};

Inputs &inputs()
{
    static Inputs made;
    return made;
}

void BM_OfflineAccountExport(benchmark::State &state)
{
    Inputs &in = inputs();
    const QString archivePath = in.dir.filePath(QStringLiteral("export.zip"));
    auto gateway = std::make_shared<FakeAuthGateway>();
    const AuthSession session = sessionOf(QStringLiteral("alice"));
    gateway->setSession(session);
    auto saver = std::make_shared<FileSaver>(archivePath);
    DefaultAccountExportCoordinator coordinator(AccountExportCoordinatorDependencies{
        gateway, nullptr,
        std::make_shared<DeviceAccountExportService>(
            std::make_shared<SqliteDeviceAccountExportRepository>(in.database, in.clock), in.reader()),
        std::make_shared<DisabledAccountExportServerApi>(), std::make_shared<const AccountExportArchiveBuilder>(),
        saver});

    double exportSeconds = 0;
    double peakGrowthMb = 0;
    for (auto _ : state) {
        const qint64 before = statusKib("VmRSS:");
        PeakSampler sampler;
        QElapsedTimer timer;
        timer.start();
        const AccountExportResult result = runTask(coordinator.create(session, false, QString()));
        exportSeconds = double(timer.nsecsElapsed()) / 1e9;
        // The first run's growth is the export's own: later runs start on heap
        // the allocator kept from it.
        peakGrowthMb = std::max(peakGrowthMb, double(sampler.stop() - before) / 1024);
        benchmark::DoNotOptimize(result);
        state.SetIterationTime(exportSeconds);
    }

    // `zip -0` of the same photo files and a supplement of the same size, now.
    double zipSeconds = -1;
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (!zip.isEmpty()) {
        QFile supplement(QDir(in.photos).filePath(QStringLiteral("device-supplement.json")));
        supplement.open(QIODevice::WriteOnly);
        supplement.write(QByteArray(QFileInfo(archivePath).size() - photoCount * photoBytes, 'j'));
        supplement.close();
        QFile::remove(in.dir.filePath(QStringLiteral("plain.zip")));
        QProcess process;
        process.setWorkingDirectory(in.photos);
        QElapsedTimer timer;
        timer.start();
        process.start(zip, {QStringLiteral("-0"), QStringLiteral("-q"), QStringLiteral("-r"),
                            in.dir.filePath(QStringLiteral("plain.zip")), QStringLiteral(".")});
        process.waitForFinished(120'000);
        zipSeconds = process.exitCode() == 0 ? double(timer.nsecsElapsed()) / 1e9 : -1;
        supplement.remove();
    }
    const double archiveMb = double(saver->size) / (1024 * 1024);
    state.counters["archive_MiB"] = archiveMb;
    state.counters["export_s"] = exportSeconds;
    state.counters["save_s"] = saver->seconds;
    state.counters["zip0_s"] = zipSeconds;
    state.counters["peak_growth_MiB"] = peakGrowthMb;
    state.counters["peak_per_archive"] = archiveMb > 0 ? peakGrowthMb / archiveMb : 0;
}
BENCHMARK(BM_OfflineAccountExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

PYRELLO_QT_BENCHMARK_MAIN()
