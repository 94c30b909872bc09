/*
 * Keeps the waiting notifications as one JSON array on disk. The object holds nothing but the
 * path: a load parses the whole file, a save replaces it, and a removal is a load, an edit and a
 * save. The keys and number formats written by the save must stay the ones the load reads, or
 * entries are dropped as foreign.
 */
#include "data/services/notifications/notification_schedule_file.h"

#include "core/errors.h"
#include "core/owner_only_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

NotificationScheduleFile::NotificationScheduleFile(QString path)
    : _path(std::move(path))
{
}

QString NotificationScheduleFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/notifications/schedule.json");
}

std::vector<ScheduledNotification> NotificationScheduleFile::load() const
{
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    std::vector<ScheduledNotification> entries;
    // Malformed JSON gives a null document, whose array is empty, so a damaged file ends as an
    // empty schedule and not as an error.
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        ScheduledNotification entry;
        entry.id = object.value(QLatin1String("id")).toInt(-1);
        entry.title = object.value(QLatin1String("title")).toString();
        entry.body = object.value(QLatin1String("body")).toString();
        entry.payload = object.value(QLatin1String("payload")).toString();
        entry.channelId = object.value(QLatin1String("channel")).toString();
        // JSON numbers are doubles, which hold whole milliseconds exactly up to 2^53. A missing or
        // non-numeric value becomes -1 and the entry is skipped below, as is one without a
        // whole-number id.
        const qint64 dueMs = qint64(object.value(QLatin1String("dueAtMs")).toDouble(-1));
        if (entry.id < 0 || dueMs < 0) {
            continue; // not one of ours
        }
        entry.dueAtUtc = QDateTime::fromMSecsSinceEpoch(dueMs, Qt::UTC);
        entries.push_back(std::move(entry));
    }
    // Stable, so entries due at the same instant keep their order from the file.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.dueAtUtc < b.dueAtUtc; });
    return entries;
}

void NotificationScheduleFile::save(const std::vector<ScheduledNotification> &entries) const
{
    QJsonArray array;
    for (const ScheduledNotification &entry : entries) {
        array.append(QJsonObject{{QStringLiteral("id"), entry.id},
                                 {QStringLiteral("title"), entry.title},
                                 {QStringLiteral("body"), entry.body},
                                 {QStringLiteral("payload"), entry.payload},
                                 {QStringLiteral("channel"), entry.channelId},
                                 {QStringLiteral("dueAtMs"), double(entry.dueAtUtc.toMSecsSinceEpoch())}});
    }
    const QFileInfo info(_path);
    // The folder must exist before the open, because QSaveFile creates its temporary file beside
    // the target.
    if (!makeOwnerOnlyFolders(info.absolutePath())) {
        throw StateError(QStringLiteral("The notification schedule's folder cannot be made."));
    }
    QFile::setPermissions(info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw StateError(QStringLiteral("The notification schedule cannot be written."));
    }
    // Owner only before any content goes in.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    // Also reports a failed write from above, so this one check covers both. On failure the
    // previous schedule stays in place.
    if (!file.commit()) {
        throw StateError(QStringLiteral("The notification schedule cannot be written."));
    }
}

void NotificationScheduleFile::removeLeftoverTemporaries() const
{
    // QSaveFile writes into "<name>.XXXXXX" beside the file and renames it into place.
    const QFileInfo info(_path);
    // For schedule.json this matches "schedule.json.aB3xY9" but neither "schedule.json" nor
    // "schedule.json.bak". The escape keeps the dot in the name literal.
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(QRegularExpression::escape(info.fileName())
                                                                          + QStringLiteral(R"(\.[A-Za-z0-9]{6})")));
    // The wildcard only narrows the listing; the stricter pattern decides what is deleted.
    const QFileInfoList found =
        info.absoluteDir().entryInfoList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : found) {
        if (leftover.match(entry.fileName()).hasMatch()) {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

void NotificationScheduleFile::remove(int id) const
{
    auto entries = load();
    // Drops every entry with this id, should the file hold duplicates. Without a match nothing is
    // written, so a missing file is not created.
    const auto removed = std::erase_if(entries, [id](const auto &entry) { return entry.id == id; });
    if (removed > 0) {
        save(entries);
    }
}
