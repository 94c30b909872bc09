#pragma once

#include "data/services/bundled_content/bundled_content_mapper.h"
#include "data/services/bundled_content/bundled_content_package.h"
#include "data/services/bundled_content/bundled_content_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QString>

#include <exception>
#include <optional>

// A loader that serves the catalog and manifest asset names from two files.
AssetLoader fileAssetLoader(const QString &catalogPath, const QString &manifestPath);

// An asset loader over two byte arrays held in memory.
AssetLoader memoryAssetLoader(QByteArray catalog, QByteArray manifest);

// "10/117" → totals; none for anything else.
std::optional<CatalogTotals> parseTotals(const QString &text);

// Runs a task to its end (on a local event loop if it suspends) and returns its
// result or rethrows its exception.
template<typename T>
T runToEnd(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto runner = [](QCoro::Task<T> inner, std::optional<T> *value, std::exception_ptr *error, bool *done,
                     QEventLoop *loop) -> QCoro::Task<> {
        try {
            *value = co_await std::move(inner);
        } catch (...) {
            *error = std::current_exception();
        }
        *done = true;
        loop->quit();
    }(std::move(task), &value, &error, &done, &loop);
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*value);
}
