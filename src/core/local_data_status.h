#pragma once

#include "core/failure.h"

#include <QObject>

#include <memory>
#include <optional>

class Registry;

// The kinds of failure that leave the device's saved data unusable as a
// whole: a newer version's, damaged, another program's, out of reach or held
// by another program. Any other failure is one operation's.
bool isLocalDataFailure(FailureKind kind);

// Whether the device's saved data can be used, or why not: ok, or the kind
// of the failure that leaves it unusable. The opening of the database says
// it first (the start's first read of the file); a view model that meets
// such a failure later (a write the file refuses, one another program's
// lock holds off) says it too, so every screen knows the cause from the
// first failure on and none waits for its own. Once known it stays for the
// run: the file is not opened again before the next start.
class LocalDataStatus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<FailureKind> failure() const { return _failure; }
    bool isUsable() const { return !_failure; }

    // Keeps `failure` when it leaves the saved data unusable and none is
    // known yet; any other failure is passed over. True when the saved data
    // is unusable afterwards.
    bool report(const Failure &failure);

Q_SIGNALS:
    // The saved data turned out unusable.
    void changed();

private:
    std::optional<FailureKind> _failure;
};

// The one status of the registry's database: the registered one, or a new one
// registered now.
std::shared_ptr<LocalDataStatus> sharedLocalDataStatus(Registry &registry);
