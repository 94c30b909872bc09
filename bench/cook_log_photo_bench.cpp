// The cook-log photo normalisation of a 12-megapixel camera JPEG (4000 x 3000,
// EXIF orientation 6) to the stored upright 2000 px JPEG (quality 88, 4:4:4),
// beside the same job done by libvips' `vipsthumbnail` on the same file in the
// same run. Each benchmark also reports the peak resident memory of one job in a
// process of its own (measured from a small parent started first, so the job's
// figure holds only its own pages), and that peak's growth over the same
// program started without the job (this benchmark's "--normalise-once" without
// a file; `vipsthumbnail --vips-version`). Without `vipsthumbnail` on the PATH
// (Debian package libvips-tools) its benchmark is skipped.
//
// Prints at the end: the median time of each and the ratio ours / vips.

#include "data/cook_log/test_images.h"
#include "data/services/cook_log_photos/cook_log_photo_normalizer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

// A photograph's worth of detail: smooth gradients with sensor-like noise, so
// the file has the size and entropy of a real 12-MP camera JPEG.
QByteArray cameraJpeg()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator noise(12);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(noise.bounded(24)) - 12;
            line[x] = qRgb(std::clamp(60 + x / 25 + n, 0, 255), std::clamp(90 + y / 20 + n, 0, 255),
                           std::clamp(140 + (x + y) / 60 - n, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return test_images::withExifOrientation(bytes, 6);
}

struct Inputs
{
    QTemporaryDir dir;
    QByteArray jpeg = cameraJpeg();
    QString path = dir.filePath(QStringLiteral("camera.jpg"));
    QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));

    Inputs()
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(jpeg);
    }
};

Inputs &inputs()
{
    static Inputs made;
    return made;
}

// Runs `arguments` as a child process and waits for it: the wall time, or a
// negative time when it failed.
double timedRun(const std::vector<QByteArray> &arguments)
{
    std::vector<char *> argv;
    for (const QByteArray &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.constData()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The peak resident set of `arguments` run as a process of its own, in MB, or
// a negative figure when it failed. The kernel carries a process's peak over
// from the one that started it, so the job is started by this program re-run
// as a small "--peak-of" parent, not by the benchmark with its pictures.
double peakMegabytes(const QStringList &arguments)
{
    QProcess measure;
    measure.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--peak-of")} + arguments);
    if (!measure.waitForFinished(120'000) || measure.exitCode() != 0) {
        return -1;
    }
    return measure.readAllStandardOutput().trimmed().toDouble() / 1024;
}

// "--peak-of PROGRAM ARGS…": runs the program and prints its peak resident set in kB.
int printPeakOf(char **command)
{
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execv(command[0], command);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::vector<double> ourTimes;
std::vector<double> vipsTimes;
double vipsStartup = 0;

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_OurNormalisation(benchmark::State &state)
{
    const Inputs &in = inputs();
    QSize size;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // From the file, as the service reads it.
        QFile file(in.path);
        file.open(QIODevice::ReadOnly);
        const NormalizedCookLogPhoto photo =
            normalizeCookLogPhoto(file.readAll(), {}, QStringLiteral(PYRELLO_PHOTOS_MODULE));
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        ourTimes.push_back(seconds);
        size = photo.size;
    }
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    state.counters["input_MB"] = double(in.jpeg.size()) / 1e6;
    const QString self = QCoreApplication::applicationFilePath();
    const double peak = peakMegabytes({self, QStringLiteral("--normalise-once"), in.path});
    state.counters["peak_MB"] = peak;
    state.counters["peak_over_startup_MB"] = peak - peakMegabytes({self, QStringLiteral("--normalise-once")});
}
BENCHMARK(BM_OurNormalisation)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Vipsthumbnail(benchmark::State &state)
{
    const Inputs &in = inputs();
    if (in.vips.isEmpty()) {
        state.SkipWithError("vipsthumbnail is not installed (Debian package libvips-tools)");
        return;
    }
    // The same job: longer side 2000, turned upright, quality 88 without chroma
    // subsampling, metadata kept.
    const QString output = in.dir.filePath(QStringLiteral("vips.jpg[Q=88,subsample-mode=off]"));
    const std::vector<QByteArray> job{in.vips.toUtf8(), in.path.toUtf8(), "--size", "2000", "-o", output.toUtf8()};
    for (auto _ : state) {
        const double seconds = timedRun(job);
        if (seconds < 0) {
            state.SkipWithError("vipsthumbnail failed");
            return;
        }
        state.SetIterationTime(seconds);
        vipsTimes.push_back(seconds);
    }
    // The tool's own start-up, part of every job above.
    std::vector<double> startups;
    for (int i = 0; i < 5; ++i) {
        startups.push_back(timedRun({in.vips.toUtf8(), "--vips-version"}));
    }
    vipsStartup = median(startups);
    state.counters["startup_ms"] = vipsStartup * 1e3;
    const QImage stored(in.dir.filePath(QStringLiteral("vips.jpg")));
    state.counters["width"] = stored.width();
    state.counters["height"] = stored.height();
    const double peak = peakMegabytes({in.vips, in.path, QStringLiteral("--size"), QStringLiteral("2000"),
                                       QStringLiteral("-o"), output});
    state.counters["peak_MB"] = peak;
    state.counters["peak_over_startup_MB"] = peak - peakMegabytes({in.vips, QStringLiteral("--vips-version")});
}
BENCHMARK(BM_Vipsthumbnail)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--peak-of") == 0) {
        return printPeakOf(argv + 2); // before anything else grows this process
    }
    QCoreApplication app(argc, argv);
    if (argc >= 2 && QByteArray(argv[1]) == "--normalise-once") {
        if (argc < 3) {
            return 0;
        }
        QFile file(QString::fromLocal8Bit(argv[2]));
        file.open(QIODevice::ReadOnly);
        return normalizeCookLogPhoto(file.readAll(), {}, QStringLiteral(PYRELLO_PHOTOS_MODULE)).size.isValid() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!ourTimes.empty() && !vipsTimes.empty()) {
        const double ours = median(ourTimes);
        const double vips = median(vipsTimes);
        std::printf("median: ours %.1f ms, vipsthumbnail %.1f ms, ratio ours/vips %.2f (goal <= 1.0)\n", ours * 1e3,
                    vips * 1e3, ours / vips);
        std::printf("without the tool's start-up (%.1f ms): vipsthumbnail %.1f ms, ratio %.2f\n", vipsStartup * 1e3,
                    (vips - vipsStartup) * 1e3, ours / (vips - vipsStartup));
    }
    return 0;
}
