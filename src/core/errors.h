#pragma once

#include "core/failure.h"

#include <QString>

#include <exception>
#include <string>

// The one error hierarchy of the application. Every area derives its typed
// exceptions from PyrelloError; message() is what tests and screens compare.
class PyrelloError : public std::exception
{
public:
    explicit PyrelloError(QString message)
        : _message(std::move(message))
        , _what(_message.toStdString())
    {
    }

    const QString &message() const { return _message; }
    const char *what() const noexcept override { return _what.c_str(); }

    // How a screen tells this failure from others; see Failure.
    virtual FailureKind failureKind() const { return FailureKind::Unexpected; }

private:
    QString _message;
    std::string _what;
};

// A value that breaks a rule of the type it is given to. name() is the field.
class ArgumentError : public PyrelloError
{
public:
    ArgumentError(QString name, QString message)
        : PyrelloError(message)
        , _name(std::move(name))
    {
    }

    const QString &name() const { return _name; }
    FailureKind failureKind() const override { return FailureKind::Invalid; }

private:
    QString _name;
};

// An index or number outside the range it must lie in.
class RangeError : public ArgumentError
{
public:
    using ArgumentError::ArgumentError;
};

// An operation called in a state that does not allow it.
class StateError : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;
    FailureKind failureKind() const override { return FailureKind::State; }
};

// Text or bytes that do not follow the format they must follow.
class FormatError : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;
    FailureKind failureKind() const override { return FailureKind::Content; }
};
