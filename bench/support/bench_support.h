#pragma once

#include "core/async.h"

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

// Runs a task to its end and returns its result or rethrows its exception.
// (QCoro::waitFor never returns from a task that throws: a failing run would
// leave the benchmark waiting forever.)
template<typename T>
T finish(QCoro::Task<T> task)
{
    return runToEnd(std::move(task));
}

inline void finish(QCoro::Task<> task)
{
    runToEnd([](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)));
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
