#pragma once

#include "core/errors.h"

#include <QList>
#include <QString>

// A statement that SQLite refused or could not run. message() is SQLite's own
// text (such as "UNIQUE constraint failed: grill_profiles.is_primary");
// code() its extended result code (SQLITE_CONSTRAINT_CHECK …). Its failure
// kind follows the code: a damaged file (or none that is a database), a file
// that may not be read or written, or one another program holds are kinds of
// their own; every other code is a storage failure.
class DatabaseError : public PyrelloError
{
public:
    DatabaseError(int code, QString message)
        : PyrelloError(std::move(message))
        , _code(code)
    {
    }

    int code() const { return _code; }
    int primaryCode() const { return _code & 0xff; }
    FailureKind failureKind() const override;

private:
    int _code;
};

// The database file comes from a newer version of the app (its schema version
// is above this one's): every statement is refused and the file is left as it
// is. message() is the state error's text, "Downgrading the local database
// from schema 37 to 36 is not supported.".
class NewerDatabaseError : public StateError
{
public:
    using StateError::StateError;
    FailureKind failureKind() const override { return FailureKind::NewerData; }
};

// In the place of the database file is another program's database (it has
// tables, but no schema version of this app): it is left as it is.
class ForeignDatabaseError : public StateError
{
public:
    using StateError::StateError;
    FailureKind failureKind() const override { return FailureKind::ForeignData; }
};

// A row refused before any SQL ran: a missing required value, NULL in a NOT NULL
// column, or a text outside its length bounds. name() is the first failing row
// field (such as "updatedAtUtc"), message() its rule (such as "must contain
// 1-48 chars"); details() holds the row's text form and one line per failure.
class InvalidRowError : public ArgumentError
{
public:
    struct Failure
    {
        QString field;
        QString reason;
    };

    InvalidRowError(QList<Failure> failures, QString rowText)
        : ArgumentError(failures.first().field, failures.first().reason)
        , _failures(std::move(failures))
        , _rowText(std::move(rowText))
    {
    }

    const QList<Failure> &failures() const { return _failures; }

    QString details() const
    {
        QString text = QStringLiteral("Invalid data: ") + _rowText;
        for (const Failure &failure : _failures) {
            text += QLatin1Char('\n') + failure.field + QStringLiteral(": ") + failure.reason;
        }
        return text;
    }

private:
    QList<Failure> _failures;
    QString _rowText;
};
