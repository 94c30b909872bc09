/*
 * Converts grill types to their stored names and back through one table, so both directions agree.
 */
#include "domain/models/grill_profile.h"

namespace {

// Indexed by enumerator value, so the order must follow GrillType: PelletSmoker is 3 and gives
// "pelletSmoker".
const char *const typeNames[] = {"charcoal", "gas",      "kamado",    "pelletSmoker", "offsetSmoker",
                                 "electric", "plancha", "pizzaOven", "openFire",     "other"};

} // namespace

QString grillTypeName(GrillType type)
{
    return QString::fromLatin1(typeNames[int(type)]);
}

std::optional<GrillType> grillTypeFromName(const QString &name)
{
    for (GrillType type : allGrillTypes) {
        if (name == QLatin1String(typeNames[int(type)])) {
            return type;
        }
    }
    return std::nullopt;
}
