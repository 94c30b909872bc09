#pragma once

#include "core/errors.h"
#include "domain/models/localized_text.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The one guided cook in progress: the recipe as it was when the cook started,
// the current step and the coach tips the cook has hidden. Immutable; the
// constructor rejects an inconsistent session with an ArgumentError.
class ActiveCookSession
{
public:
    struct Fields
    {
        QString sessionId;
        QString recipeId;
        LocalizedText title;
        LocalizedText subtitle;
        QStringList steps;
        int currentStepIndex = 0;
        QDateTime startedAt;
        std::optional<QString> sourceLocale;
        std::optional<QString> imageAssetName;
        bool persistProbeHistory = false;
        std::optional<QDateTime> probeHistoryEnabledAt;
        QSet<QString> dismissedCoachTipIds;
    };

    explicit ActiveCookSession(Fields fields);

    const QString &sessionId() const { return _f.sessionId; }
    const QString &recipeId() const { return _f.recipeId; }
    const LocalizedText &title() const { return _f.title; }
    const LocalizedText &subtitle() const { return _f.subtitle; }
    const QStringList &steps() const { return _f.steps; }
    int currentStepIndex() const { return _f.currentStepIndex; }
    const QDateTime &startedAt() const { return _f.startedAt; }
    const std::optional<QString> &sourceLocale() const { return _f.sourceLocale; }
    const std::optional<QString> &imageAssetName() const { return _f.imageAssetName; }
    bool persistProbeHistory() const { return _f.persistProbeHistory; }
    const std::optional<QDateTime> &probeHistoryEnabledAt() const { return _f.probeHistoryEnabledAt; }
    const QSet<QString> &dismissedCoachTipIds() const { return _f.dismissedCoachTipIds; }

    static constexpr int maxDismissedCoachTipIds = 256;

private:
    Fields _f;
};

// Another recipe's cook is active and replacing it was not allowed.
class CookSessionConflictException : public PyrelloError
{
public:
    CookSessionConflictException() : PyrelloError(QStringLiteral("Another cook session is active.")) {}
};

// The cook cannot be started or changed: "This recipe has no preserved cooking
// steps." or "There is no active cook session.".
class CookSessionUnavailableException : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;
    FailureKind failureKind() const override { return FailureKind::State; }
};
