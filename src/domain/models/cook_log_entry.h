#pragma once

#include "domain/models/localized_text.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One finished guided cook: the recipe as it was cooked (title, steps, how far
// the cook got, when it started and ended, its picture) and the user's later
// note and flame rating. Validated when built:
//  - at least one step, 0 <= completedStepIndex < steps, completedAt not
//    before startedAt: else "A cook log requires a valid completed snapshot.";
//  - notes of at most 2000 UTF-16 units: else "Cook-log notes are too long.";
//  - a rating of 1 to 5: else "Cook-log rating must be between 1 and 5.".
class CookLogEntry
{
public:
    static constexpr int maximumNotesLength = 2000;
    static constexpr int maximumRating = 5;

    CookLogEntry(QString logId, QString recipeId, LocalizedText title, QStringList steps, int completedStepIndex,
                 QDateTime startedAt, QDateTime completedAt, std::optional<QString> imageAssetName,
                 std::optional<QString> notes, std::optional<int> rating);

    const QString &logId() const { return _logId; }
    const QString &recipeId() const { return _recipeId; }
    const LocalizedText &title() const { return _title; }
    const QStringList &steps() const { return _steps; }
    int completedStepIndex() const { return _completedStepIndex; }
    const QDateTime &startedAt() const { return _startedAt; }
    const QDateTime &completedAt() const { return _completedAt; }
    const std::optional<QString> &imageAssetName() const { return _imageAssetName; }
    const std::optional<QString> &notes() const { return _notes; }
    const std::optional<int> &rating() const { return _rating; }

private:
    QString _logId;
    QString _recipeId;
    LocalizedText _title;
    QStringList _steps;
    int _completedStepIndex;
    QDateTime _startedAt;
    QDateTime _completedAt;
    std::optional<QString> _imageAssetName;
    std::optional<QString> _notes;
    std::optional<int> _rating;
};
