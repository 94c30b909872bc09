#include "core/keyed_hash.h"

#include <openssl/evp.h>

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
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), reinterpret_cast<unsigned char *>(digest.data()), &length,
                   EVP_sha256(), nullptr)
            != 1
        || length != 32) {
        qFatal("SHA-256 is not available");
    }
    return digest;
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
