#include "core/keyed_hash.h"

#include <QCryptographicHash>

QString keyedSha256(const QString &owner, const QString &key)
{
    QByteArray bytes = owner.toUtf8();
    bytes.append('\0');
    bytes.append(key.toUtf8());
    return sha256Hex(bytes);
}

QString sha256Hex(const QString &text)
{
    return sha256Hex(text.toUtf8());
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

int notificationIdFor(const QString &keyedText)
{
    const QByteArray digest = QCryptographicHash::hash(keyedText.toUtf8(), QCryptographicHash::Sha256);
    const auto byte = [&](int i) { return quint32(quint8(digest.at(i))); };
    const quint32 value = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    return int(value & 0x7fffffffu);
}
