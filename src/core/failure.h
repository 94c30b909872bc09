#pragma once

#include <QString>

#include <exception>

// What kind of thing went wrong, as much as a screen needs to tell one failure
// from another. Each error class of the application says which it is.
enum class FailureKind {
    Storage,          // the device's own data could not be read or written
    NewerData,        // the device's own data comes from a newer version of the app and was left as it is
    DamagedData,      // the device's own data is damaged (or no database at all) and was left as it is
    ForeignData,      // another program's database is where the device's own data belongs; left as it is
    InaccessibleData, // the device's own data may not be read or written, or no file is in its place
    LockedData,       // another program holds the device's own data
    Content,          // data that does not follow its format
    Unreachable,      // a server, service or device could not be reached
    Unauthenticated,  // the account has to sign in (again)
    Forbidden,        // the server or the system refused it
    Conflict,         // the thing changed elsewhere first
    Invalid,          // a value the operation does not accept
    State,            // the current state does not allow the operation
    Unexpected,       // anything else
};

// The one failure value a view model keeps for an area of its work and a
// screen reads: its kind and the error's own message.
struct Failure
{
    FailureKind kind = FailureKind::Unexpected;
    QString message;

    bool operator==(const Failure &) const = default;
};

// The failure an exception stands for. An application error gives its own
// kind and message; any other exception is unexpected, with its what().
Failure failureOf(const std::exception_ptr &error);

// The failure of the exception being handled, inside a catch block.
inline Failure currentFailure()
{
    return failureOf(std::current_exception());
}
