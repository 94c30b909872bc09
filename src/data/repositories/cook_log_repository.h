#pragma once

#include "core/subscription.h"
#include "domain/models/cook_log_entry.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QObject;

// The cook log: one entry per finished cook. Entries are written by the cook
// session store when a cook finishes; here they are listed, read, given a
// reflection (note and rating) and deleted. Every identifier is trimmed first.
class CookLogRepository
{
public:
    static constexpr int recentLimit = 50;

    virtual ~CookLogRepository() = default;

    // The 50 most recently completed entries, newest first: delivered at once
    // and again after every committed change of the cook log. A row that
    // cannot be read turns that whole delivery into `onError`. Callbacks run
    // only while `context` lives.
    [[nodiscard]] virtual Subscription watchRecent(QObject *context,
                                                   std::function<void(std::vector<CookLogEntry>)> onEntries,
                                                   std::function<void(std::exception_ptr)> onError) = 0;

    // The entry, or nothing for a blank (no query) or unknown id. A stored row
    // that cannot be read fails with its FormatError or ArgumentError.
    virtual QCoro::Task<std::optional<CookLogEntry>> loadById(QString logId) = 0;

    // Writes the trimmed notes (NULL when empty) and the rating together and
    // reads the entry back; nothing for a blank or unknown id. Notes longer
    // than 2000 units fail with RangeError "notes.length", a rating outside
    // 1-5 with RangeError "rating"; nothing is written then.
    virtual QCoro::Task<std::optional<CookLogEntry>> updateReflection(QString logId, QString notes,
                                                                      std::optional<int> rating) = 0;

    // Deletes the entry; its photo rows and archived heat curves go with it.
    // The photo files are not touched. A blank or unknown id does nothing.
    virtual QCoro::Task<> remove(QString logId) = 0;
};
