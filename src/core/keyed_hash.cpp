#include "core/keyed_hash.h"

#include "core/module_function.h"

#include <QCryptographicHash>

#include <exception>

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

namespace {

// From this size on a digest goes through the signatures module's OpenSSL,
// about ten times faster than Qt's own; smaller ones (the catalog's at start)
// do not load it.
constexpr qsizetype largeInputBytes = 1 << 20;

using Sha256Function = void (*)(const char *, qsizetype, unsigned char *);

Sha256Function fastSha256()
{
    static const Sha256Function function = []() -> Sha256Function {
        try {
            return moduleFunction<Sha256Function>(moduleBesideApp(QStringLiteral("pyrello_signatures.so")),
                                                                  "pyrelloSha256");
        } catch (const std::exception &) {
            return nullptr; // not installed beside this program: Qt's own
        }
    }();
    return function;
}

} // namespace

QByteArray sha256Digest(const QByteArray &bytes)
{
    if (bytes.size() >= largeInputBytes) {
        if (const Sha256Function function = fastSha256()) {
            QByteArray digest(32, Qt::Uninitialized);
            function(bytes.constData(), bytes.size(), reinterpret_cast<unsigned char *>(digest.data()));
            return digest;
        }
    }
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
