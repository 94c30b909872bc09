#pragma once

#include <QDateTime>
#include <QString>

// One personal photo of a cook-log entry: its row's metadata. The JPEG itself
// lives in the managed photo store under `storageKey`. Fails with
// ArgumentError "A cook-log photo requires valid local metadata." unless the
// three identifiers are non-blank and the length and both sides are at least 1.
class CookLogPhoto
{
public:
    CookLogPhoto(QString photoId, QString logId, QString storageKey, qint64 byteLength, int width, int height,
                 QDateTime addedAt);

    const QString &photoId() const { return _photoId; }
    const QString &logId() const { return _logId; }
    const QString &storageKey() const { return _storageKey; }
    qint64 byteLength() const { return _byteLength; }
    int width() const { return _width; }
    int height() const { return _height; }
    const QDateTime &addedAt() const { return _addedAt; }

    bool operator==(const CookLogPhoto &other) const = default;

private:
    QString _photoId;
    QString _logId;
    QString _storageKey;
    qint64 _byteLength;
    int _width;
    int _height;
    QDateTime _addedAt;
};
