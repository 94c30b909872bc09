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

QByteArray sha256Digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(sha256Digest(bytes).toHex());
}

int notificationIdFor(const QString &keyedText)
{
    const QByteArray digest = sha256Digest(keyedText.toUtf8());
    const auto byte = [&](int i) { return quint32(quint8(digest.at(i))); };
    const quint32 value = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    return int(value & 0x7fffffffu);
}

bool isSha256Hex(const QString &text)
{
    if (text.size() != 64) {
        return false;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f'))) {
            return false;
        }
    }
    return true;
}
