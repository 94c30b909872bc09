#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// One notification waiting for its instant.
struct ScheduledNotification
{
    int id = 0;
    QString title;
    QString body;
    QString payload;
    QString channelId;
    QDateTime dueAtUtc;

    friend bool operator==(const ScheduledNotification &, const ScheduledNotification &) = default;
};

// The schedule of the desktop notifications: one JSON file readable by its
// owner only, replaced as a whole on every change so a reader never sees half
// of it. The notification agent keeps it; the application touches it only to
// cancel while no agent can be reached.
class NotificationScheduleFile
{
public:
    explicit NotificationScheduleFile(QString path);

    // Where the application keeps it: notifications/schedule.json under the
    // application data folder.
    static QString defaultPath();

    const QString &path() const { return _path; }

    // The entries, earliest first; a missing or unreadable file is an empty schedule.
    std::vector<ScheduledNotification> load() const;
    // Writes every entry; throws StateError when the file cannot be written.
    void save(const std::vector<ScheduledNotification> &entries) const;
    // Removes the entry of `id`; a schedule without it stays as it is.
    void remove(int id) const;
    // Removes what a save that was killed midway left beside the file: the
    // temporary files of its own name followed by a dot and six letters or
    // digits, in its own folder, and nothing else.
    void removeLeftoverTemporaries() const;

private:
    QString _path;
};
