/*
 * Checks that the favorite and grill event error families turn the same SyncErrorKind into their
 * own exception class, and that the exception reports its kind, message and status unchanged.
 * raisedBy() catches what a throw function raises and copies it into a plain record, which the
 * table-driven test compares field by field.
 */
#include "data/services/sync/http/favorite_sync_errors.h"
#include "data/services/sync/http/grill_event_sync_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeindex>

namespace {

// What a family's throw function raised for one kind.
struct RaisedSyncError
{
    // std::type_index has no default constructor, so the empty record returned on failure needs
    // this value; void equals the type of no exception.
    std::type_index type = typeid(void);
    SyncErrorKind kind = SyncErrorKind::Protocol;
    QString message;
    std::optional<int> statusCode;
};

template<typename Family>
RaisedSyncError raisedBy(const std::function<void()> &raise)
{
    try {
        raise();
    } catch (const Family &error) {
        // Caught by reference, so typeid gives the class really thrown, such as
        // FavoriteSyncForbidden, and not the family's base class.
        return RaisedSyncError{typeid(error), error.kind(), error.message(), error.statusCode()};
    } catch (...) {
        // Records the failure and goes on with an empty record, so the remaining kinds are still
        // checked.
        ADD_FAILURE() << "the error is not of the family";
        return {};
    }
    // Reached when raise() returns normally, which a throw function must not do.
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

struct SyncErrorKindCase
{
    SyncErrorKind kind;
    std::type_index favoriteType;
    std::type_index grillEventType;
};

} // namespace

TEST(SyncErrorKind, EachFamilyThrowsItsClassOfTheKindAndTheErrorReportsTheKind)
{
    // One row per kind, with the class expected from each family; a new kind needs a row here to
    // be covered.
    const SyncErrorKindCase cases[] = {
        {SyncErrorKind::Unauthenticated, typeid(FavoriteSyncUnauthenticated), typeid(GrillEventSyncUnauthenticated)},
        {SyncErrorKind::Forbidden, typeid(FavoriteSyncForbidden), typeid(GrillEventSyncForbidden)},
        {SyncErrorKind::Unavailable, typeid(FavoriteSyncUnavailable), typeid(GrillEventSyncUnavailable)},
        {SyncErrorKind::Conflict, typeid(FavoriteSyncConflict), typeid(GrillEventSyncConflict)},
        {SyncErrorKind::DeviceRevoked, typeid(FavoriteSyncDeviceRevoked), typeid(GrillEventSyncDeviceRevoked)},
        {SyncErrorKind::Protocol, typeid(FavoriteSyncProtocolException), typeid(GrillEventSyncProtocolException)},
    };
    for (const SyncErrorKindCase &c : cases) {
        // The trace shows the kind as its number, which tells the rows apart when an expectation
        // fails.
        SCOPED_TRACE(int(c.kind));

        const RaisedSyncError favorite = raisedBy<FavoriteSyncException>(
            [&] { throwFavoriteSyncError(c.kind, QStringLiteral("favorites refused"), 418); });
        // No status is given here, while the favorite call passes 418, so both a present and an
        // absent status are shown to come through.
        const RaisedSyncError grillEvent = raisedBy<GrillEventSyncException>(
            [&] { throwGrillEventSyncError(c.kind, QStringLiteral("grill events refused"), std::nullopt); });

        EXPECT_EQ(favorite.type, c.favoriteType);
        EXPECT_EQ(favorite.kind, c.kind);
        EXPECT_EQ(favorite.message, QStringLiteral("favorites refused"));
        EXPECT_EQ(favorite.statusCode, 418);
        EXPECT_EQ(grillEvent.type, c.grillEventType);
        EXPECT_EQ(grillEvent.kind, c.kind);
        EXPECT_EQ(grillEvent.message, QStringLiteral("grill events refused"));
        EXPECT_EQ(grillEvent.statusCode, std::nullopt);
    }
}

TEST(SyncErrorKind, ErrorsBuiltDirectlyReportTheirKind)
{
    // The missing token's error names its own message and status; a family's
    // own class, which no client throws, reads as a failure of no other kind.
    const FavoriteSyncUnauthenticated missingToken;
    const GrillEventSyncDeviceRevoked revoked(QStringLiteral("gone"), 410);
    const FavoriteSyncException unclassified(QStringLiteral("protocol"));

    EXPECT_EQ(missingToken.kind(), SyncErrorKind::Unauthenticated);
    // The default-built error brings its own status, 401, without an argument.
    EXPECT_EQ(missingToken.statusCode(), 401);
    EXPECT_EQ(missingToken.message(), QStringLiteral("Sign-in is required."));
    EXPECT_EQ(revoked.kind(), SyncErrorKind::DeviceRevoked);
    // The text is the class name, a colon and the message, so renaming the class changes it.
    EXPECT_EQ(revoked.toString(), QStringLiteral("GrillEventSyncDeviceRevoked: gone"));
    EXPECT_EQ(unclassified.kind(), SyncErrorKind::Protocol);
}
