#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <benchmark/benchmark.h>

// The folder a benchmark writes its files to: $PYRELLO_BENCH_DIR when set,
// else the temporary folder.
inline QString benchFolder()
{
    const QString chosen = qEnvironmentVariable("PYRELLO_BENCH_DIR");
    return chosen.isEmpty() ? QDir::tempPath() : chosen;
}

// main() of a benchmark that needs Qt's event loop on its thread.
#define PYRELLO_QT_BENCHMARK_MAIN()                 \
    int main(int argc, char **argv)                 \
    {                                               \
        QCoreApplication app(argc, argv);           \
        benchmark::Initialize(&argc, argv);         \
        benchmark::RunSpecifiedBenchmarks();        \
        benchmark::Shutdown();                      \
        return 0;                                   \
    }

// main() of a benchmark that shows widgets: offscreen, in the app's theme.
#define PYRELLO_WIDGETS_BENCHMARK_MAIN()                     \
    int main(int argc, char **argv)                          \
    {                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");             \
        QApplication app(argc, argv);                        \
        ThemeManager::instance().applyToApplication();       \
        benchmark::Initialize(&argc, argv);                  \
        benchmark::RunSpecifiedBenchmarks();                 \
        benchmark::Shutdown();                               \
        return 0;                                            \
    }
