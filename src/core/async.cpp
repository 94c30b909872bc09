/*
 * Runs tasks that nobody awaits and routes their failures. A wrapper coroutine catches what the
 * task throws and gives it to the caller's callback, else to the installed handler, else to the
 * default report, which logs it. The installed handler is shared by the whole process and guarded
 * by a mutex.
 */
#include "core/async.h"

#include "core/errors.h"
#include "core/registry.h"

#include <QtGlobal>

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace {

std::mutex handlerMutex;
UnhandledTaskErrorHandler installedHandler;

UnhandledTaskErrorHandler currentHandler()
{
    // Returns a copy, so the handler runs with the mutex released and may itself install another
    // without deadlocking.
    std::lock_guard lock(handlerMutex);
    return installedHandler;
}

void handleUnhandled(std::exception_ptr error)
{
    if (UnhandledTaskErrorHandler handler = currentHandler()) {
        handler(error);
    } else {
        reportUnhandledTaskError(error);
    }
}

QString typeName(const std::type_info *type)
{
    if (!type) {
        return QStringLiteral("unknown exception");
    }
    int status = 0;
    char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    // If demangling fails, the raw name stands in and `demangled` is null, which free() accepts.
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type->name());
    std::free(demangled);
    return name;
}

QCoro::Task<> guarded(QCoro::Task<> task, std::function<void(std::exception_ptr)> onError)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // A handler that throws is silenced here, as no awaiter is left to receive it.
        try {
            if (onError) {
                onError(std::current_exception());
            } else {
                handleUnhandled(std::current_exception());
            }
        } catch (...) {
        }
    }
}

} // namespace

void detach(QCoro::Task<> task, std::function<void(std::exception_ptr)> onError)
{
    // Dropping the returned task leaves the coroutine running to its end.
    (void)guarded(std::move(task), std::move(onError));
}

UnhandledTaskErrorHandler setUnhandledTaskErrorHandler(UnhandledTaskErrorHandler handler)
{
    std::lock_guard lock(handlerMutex);
    return std::exchange(installedHandler, std::move(handler));
}

QString describeTaskError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PyrelloError &known) {
        // The runtime's type is the one thrown, not the one caught: a StateError reads
        // "StateError: ...", not "PyrelloError: ...".
        return typeName(abi::__cxa_current_exception_type()) + QStringLiteral(": ") + known.message();
    } catch (const std::exception &other) {
        return typeName(abi::__cxa_current_exception_type()) + QStringLiteral(": ") + QString::fromUtf8(other.what());
    } catch (...) {
        return typeName(abi::__cxa_current_exception_type());
    }
}

bool isProgrammingError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MissingRegistrationError &) {
        return true;
    } catch (const std::logic_error &) {
        return true;
    } catch (...) {
        return false;
    }
}

void reportUnhandledTaskError(std::exception_ptr error)
{
    const QString description = describeTaskError(error);
    qCritical("A detached task failed without a handler: %s", qUtf8Printable(description));
    // Logged first, since a failed assertion ends the program; builds without assertions only log.
    Q_ASSERT_X(!isProgrammingError(error), "detach", qUtf8Printable(description));
}

QCoro::Task<> SerialChain::idle() const
{
    // No tail means nothing was ever enqueued. Steps enqueued after this point are not waited for.
    if (_tail.isValid()) {
        co_await _tail.get();
    }
}
