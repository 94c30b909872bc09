/*
 * Turns any exception into the kind and message a screen reads, by rethrowing it and catching by
 * type.
 */
#include "core/failure.h"

#include "core/errors.h"

Failure failureOf(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined, so null yields Unexpected with no message.
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const PyrelloError &known) {
        return {known.failureKind(), known.message()};
    } catch (const std::exception &other) {
        return {FailureKind::Unexpected, QString::fromUtf8(other.what())};
    } catch (...) {
        return {FailureKind::Unexpected, QStringLiteral("unknown error")};
    }
}
