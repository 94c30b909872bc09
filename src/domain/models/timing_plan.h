#pragma once

#include "domain/models/localized_text.h"

#include <QDateTime>
#include <QString>

// Which end of each phase's range a timeline is built from: the cautious
// (conservative) timeline takes the maxima, the exact one the minima.
enum class TimingEstimate { Conservative, Exact };

// The user's own minute estimates for cooking one recipe, back-timed from a
// serving time. At most one plan per recipe; the recipe id is its key. Every
// phase is a range of whole minutes; a maximum equal to its minimum means a
// single value was entered. Immutable; validates itself on construction.
class TimingPlan
{
public:
    struct Fields
    {
        QString recipeId;
        LocalizedText recipeTitle;
        QDateTime servingAtUtc;
        int preparationMinutes;
        int preparationMaximumMinutes;
        int grillHeatingMinutes;
        int grillHeatingMaximumMinutes;
        int cookingMinutes;
        int cookingMaximumMinutes;
        int restingMinutes;
        int restingMaximumMinutes;
        int bufferMinutes;
        bool reminderEnabled;
        QDateTime updatedAtUtc;
    };

    static constexpr int maximumPhaseMinutes = 1440;
    static constexpr int maximumBufferMinutes = 480;
    static constexpr int maximumWorkMinutes = 2880;

    // Converts both instants to UTC, then validates; throws ArgumentError
    // naming the first field that breaks a rule.
    explicit TimingPlan(Fields fields);

    const Fields &fields() const { return _f; }
    const QString &recipeId() const { return _f.recipeId; }
    const LocalizedText &recipeTitle() const { return _f.recipeTitle; }
    const QDateTime &servingAtUtc() const { return _f.servingAtUtc; }
    int preparationMinutes() const { return _f.preparationMinutes; }
    int preparationMaximumMinutes() const { return _f.preparationMaximumMinutes; }
    int grillHeatingMinutes() const { return _f.grillHeatingMinutes; }
    int grillHeatingMaximumMinutes() const { return _f.grillHeatingMaximumMinutes; }
    int cookingMinutes() const { return _f.cookingMinutes; }
    int cookingMaximumMinutes() const { return _f.cookingMaximumMinutes; }
    int restingMinutes() const { return _f.restingMinutes; }
    int restingMaximumMinutes() const { return _f.restingMaximumMinutes; }
    int bufferMinutes() const { return _f.bufferMinutes; }
    bool reminderEnabled() const { return _f.reminderEnabled; }
    const QDateTime &updatedAtUtc() const { return _f.updatedAtUtc; }

    // The phase minutes of one estimate: the maximum or the minimum.
    int preparationMinutes(TimingEstimate estimate) const;
    int grillHeatingMinutes(TimingEstimate estimate) const;
    int cookingMinutes(TimingEstimate estimate) const;
    int restingMinutes(TimingEstimate estimate) const;

    // At least one phase's maximum differs from its minimum.
    bool hasAnyRange() const;
    // The four maxima plus the buffer.
    int totalMinutes() const;

    // The same plan at another serving time, validated again.
    TimingPlan withServingAt(const QDateTime &servingAtUtc) const;

    bool operator==(const TimingPlan &other) const;

private:
    Fields _f;
};
