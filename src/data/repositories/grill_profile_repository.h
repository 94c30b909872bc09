#pragma once

#include "domain/models/grill_profile.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <vector>

// The user's own grills on this device: at most 12, at most one primary.
// Local data only: no account scope, no sync.
class GrillProfileRepository
{
public:
    static constexpr int maximumProfiles = 12;

    virtual ~GrillProfileRepository() = default;

    // Every profile: the primary first, then by lower-cased name, then by id.
    virtual QCoro::Task<std::vector<GrillProfile>> loadAll() = 0;

    // Validates, then inserts the profile or replaces the one with its id.
    // The store decides the primary flag: a requested true makes it the only
    // primary, a requested false never demotes a primary, and the first
    // profile of an empty store becomes primary.
    virtual QCoro::Task<> save(GrillProfile profile) = 0;

    // Makes that profile the only primary and stamps its update time.
    virtual QCoro::Task<> setPrimary(QString grillId, QDateTime updatedAt) = 0;

    // Removes the profile; an unknown id is no error. Removing the primary
    // leaves no primary.
    virtual QCoro::Task<> remove(QString grillId) = 0;
};
