/*
 * Validates a cooking plan's minute ranges and instants and derives totals and changed copies from
 * them. Every plan built from fields passes through the one constructor, which normalises the
 * instants and then checks the phases, the work sum and the instants in turn. The other methods
 * therefore read the fields without checking them again. The estimate overloads pick the maximum
 * or the minimum of a phase.
 */
#include "domain/models/timing_plan.h"

#include "core/errors.h"

namespace {

QString betweenMessage(int lower, int upper)
{
    return QStringLiteral("must be between %1 and %2").arg(lower).arg(upper);
}

// Both bounds are inclusive. The name ends up in the error, so it has to match the field being
// checked.
void validateMinutes(const char *name, int value, int lower, int upper = TimingPlan::maximumPhaseMinutes)
{
    if (value < lower || value > upper) {
        throw ArgumentError(QString::fromLatin1(name), betweenMessage(lower, upper));
    }
}

// The range is checked before the order: with a minimum of 30, a maximum of 1441 fails on the
// range and one of 20 fails on the order.
void validateMaximum(const char *name, int maximum, int minimum, int lower = 0)
{
    validateMinutes(name, maximum, lower);
    if (maximum < minimum) {
        throw ArgumentError(QString::fromLatin1(name), QStringLiteral("must be >= minimum"));
    }
}

void validateInstant(const char *name, const QDateTime &instant)
{
    if (!instant.isValid()) {
        throw ArgumentError(QString::fromLatin1(name), QStringLiteral("must be a valid instant"));
    }
}

} // namespace

TimingPlan::TimingPlan(Fields fields)
    : _f(std::move(fields))
{
    _f.servingAtUtc = _f.servingAtUtc.toUTC();
    _f.updatedAtUtc = _f.updatedAtUtc.toUTC();

    validateMinutes("preparationMinutes", _f.preparationMinutes, 0);
    validateMaximum("preparationMaximumMinutes", _f.preparationMaximumMinutes, _f.preparationMinutes);
    validateMinutes("grillHeatingMinutes", _f.grillHeatingMinutes, 0);
    validateMaximum("grillHeatingMaximumMinutes", _f.grillHeatingMaximumMinutes, _f.grillHeatingMinutes);
    // Cooking is the one phase that must last at least a minute, so a plan always has some work in
    // it.
    validateMinutes("cookingMinutes", _f.cookingMinutes, 1);
    validateMaximum("cookingMaximumMinutes", _f.cookingMaximumMinutes, _f.cookingMinutes, 1);
    validateMinutes("restingMinutes", _f.restingMinutes, 0);
    validateMaximum("restingMaximumMinutes", _f.restingMaximumMinutes, _f.restingMinutes);
    validateMinutes("bufferMinutes", _f.bufferMinutes, 0, maximumBufferMinutes);
    // Each maximum is at most 1440 by now, so the sum cannot overflow. The phases share the limit:
    // two maxima of 1440 leave no room for the cooking minute if neither is the cooking phase. The
    // buffer is not counted here.
    const int work = _f.preparationMaximumMinutes + _f.grillHeatingMaximumMinutes + _f.cookingMaximumMinutes
                     + _f.restingMaximumMinutes;
    if (work > maximumWorkMinutes) {
        throw ArgumentError(QStringLiteral("workMinutes"), QStringLiteral("must be <= 2880"));
    }
    // An invalid QDateTime has no instant to back-time from.
    validateInstant("servingAtUtc", _f.servingAtUtc);
    validateInstant("updatedAtUtc", _f.updatedAtUtc);
}

int TimingPlan::preparationMinutes(TimingEstimate estimate) const
{
    return estimate == TimingEstimate::Conservative ? _f.preparationMaximumMinutes : _f.preparationMinutes;
}

int TimingPlan::grillHeatingMinutes(TimingEstimate estimate) const
{
    return estimate == TimingEstimate::Conservative ? _f.grillHeatingMaximumMinutes : _f.grillHeatingMinutes;
}

int TimingPlan::cookingMinutes(TimingEstimate estimate) const
{
    return estimate == TimingEstimate::Conservative ? _f.cookingMaximumMinutes : _f.cookingMinutes;
}

int TimingPlan::restingMinutes(TimingEstimate estimate) const
{
    return estimate == TimingEstimate::Conservative ? _f.restingMaximumMinutes : _f.restingMinutes;
}

// Comparing for inequality is enough, since the constructor refuses a maximum below its minimum.
bool TimingPlan::hasAnyRange() const
{
    return _f.preparationMaximumMinutes != _f.preparationMinutes
           || _f.grillHeatingMaximumMinutes != _f.grillHeatingMinutes
           || _f.cookingMaximumMinutes != _f.cookingMinutes || _f.restingMaximumMinutes != _f.restingMinutes;
}

// The buffer comes on top of the work limit, so the result can reach 2880 + 480 = 3360.
int TimingPlan::totalMinutes() const
{
    return _f.preparationMaximumMinutes + _f.grillHeatingMaximumMinutes + _f.cookingMaximumMinutes
           + _f.restingMaximumMinutes + _f.bufferMinutes;
}

// Goes through the constructor again, so the new time is converted to UTC and an invalid one
// throws. The update time is carried over unchanged.
TimingPlan TimingPlan::withServingAt(const QDateTime &servingAtUtc) const
{
    Fields fields = _f;
    fields.servingAtUtc = servingAtUtc;
    return TimingPlan(std::move(fields));
}

// The title is compared by its values and fallback language, the rest field by field. A field
// added to Fields must be added here too, or plans differing only in it would compare equal.
bool TimingPlan::operator==(const TimingPlan &other) const
{
    const Fields &a = _f;
    const Fields &b = other._f;
    return a.recipeId == b.recipeId && a.recipeTitle.values() == b.recipeTitle.values()
           && a.recipeTitle.fallbackLanguageCode() == b.recipeTitle.fallbackLanguageCode()
           && a.servingAtUtc == b.servingAtUtc && a.preparationMinutes == b.preparationMinutes
           && a.preparationMaximumMinutes == b.preparationMaximumMinutes
           && a.grillHeatingMinutes == b.grillHeatingMinutes
           && a.grillHeatingMaximumMinutes == b.grillHeatingMaximumMinutes && a.cookingMinutes == b.cookingMinutes
           && a.cookingMaximumMinutes == b.cookingMaximumMinutes && a.restingMinutes == b.restingMinutes
           && a.restingMaximumMinutes == b.restingMaximumMinutes && a.bufferMinutes == b.bufferMinutes
           && a.reminderEnabled == b.reminderEnabled && a.updatedAtUtc == b.updatedAtUtc;
}
