#pragma once

#include <QCoro/QCoroTask>

#include <functional>

// The steps of one foreground sync pass, each area's own sync entry.
struct ForegroundSyncSteps
{
    // Starts or joins the favorites sync; its failures stay the favorites' status.
    std::function<QCoro::Task<>()> syncFavorites;
    // Afterwards: sync is enabled and no device revocation is pending.
    std::function<bool()> canSync;
    std::function<QCoro::Task<>()> syncCollections;
    // Sends the profile's queued edit and reads the server's profile; a
    // failure, told to the profile's card first, ends the pass. Empty when
    // there is none.
    std::function<QCoro::Task<>()> syncProfile;
    // Empty when the build has no grill event sync.
    std::function<QCoro::Task<>()> syncGrillEvents;
};

// Favorites first; only when sync can go on, collections, the profile and
// then grill events. A failure ends the pass and reaches the caller.
QCoro::Task<> runForegroundSyncPass(ForegroundSyncSteps steps);
