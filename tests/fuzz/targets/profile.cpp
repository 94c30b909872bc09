/*
 * Runs the profile client against a response taken from the input; a PyrelloError counts as a
 * normal outcome, while other exceptions leave the harness.
 */
#include "fuzz_support.h"
#include "fuzz_target.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/profile/http_profile_api.h"

// A profile response body under one of the statuses the client maps.
PYRELLO_FUZZ_HARNESS(profile)
{
    const FuzzCase fuzzCase = splitCase(input, 16);
    const std::unique_ptr<AuthGateway> gateway = signedInGateway();
    const auto api = cannedClient<HttpProfileApi>(*gateway, fuzzCase);
    try {
        // Selectors 0, 1, 4 and 5 read the profile, while 2, 3, 6 and 7 update it.
        if (fuzzCase.selector % 4 < 2) {
            finishAtOnce(api->getProfile());
        } else {
            const std::optional<QString> name = QStringLiteral("Grill Master");
            const QString locale = QStringLiteral("hu");
            finishAtOnce(api->updateProfile(name, 3, locale, MeasurementSystem::Metric));
        }
    } catch (const PyrelloError &) {
    }
}
