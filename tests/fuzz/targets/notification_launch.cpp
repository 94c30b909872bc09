/*
 * Feeds fuzzed payloads to the notification launch parser and checks the identifier of those it
 * accepts. A refused payload ends the run quietly; for an accepted one the identifier is taken out
 * of the variant and compared with the payload's own text.
 */
#include "fuzz_support.h"
#include "fuzz_target.h"

#include "core/errors.h"
#include "data/services/notifications/local_notification_launch_intent.h"

namespace {

bool isIdentifierCharacter(QChar c)
{
    // The range test comes first because isLetterOrNumber() follows Unicode: é (U+00E9, 233) is a
    // letter to it but is refused here.
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-');
}

QString identifierOf(const LocalNotificationLaunchIntent &intent)
{
    return std::visit(
        [](const auto &kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, CookTimerNotificationLaunchIntent>) {
                return kind.timerId;
            } else if constexpr (std::is_same_v<Kind, ProbeTargetNotificationLaunchIntent>) {
                return kind.sessionId;
            } else if constexpr (std::is_same_v<Kind, TimingPlanNotificationLaunchIntent>) {
                return kind.recipeId;
            } else {
                // Takes whichever alternatives remain, so one without an eventId fails to compile.
                return kind.eventId;
            }
        },
        intent);
}

} // namespace

// The payload a selected notification carries back (the agent's launch
// argument included). An accepted payload ends in an identifier of the
// documented form, which is all that travels on into a route.
PYRELLO_FUZZ_HARNESS(notification_launch)
{
    const FuzzCase fuzzCase = splitCase(input, 8);
    const std::optional<QString> payload =
        fuzzCase.selector == 0 ? std::nullopt : std::optional(QString::fromUtf8(fuzzCase.rest));
    const std::optional<LocalNotificationLaunchIntent> intent = parseLocalNotificationLaunchIntent(payload);
    if (!intent) {
        return;
    }
    const QString id = identifierOf(*intent);
    // The colon shows that the identifier is whole: for "x:ab" an id of "b" fails, as the text
    // does not end in ":b". front() needs the isEmpty() test ahead of it.
    if (id.isEmpty() || id.size() > 128 || !payload->endsWith(QLatin1Char(':') + id)
        || !std::all_of(id.begin(), id.end(), isIdentifierCharacter) || !id.front().isLetterOrNumber()) {
        fuzzFailure("an accepted payload names an identifier outside the documented form");
    }
}
