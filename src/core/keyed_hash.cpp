/*
 * Takes SHA-256 digests and makes hexadecimal text and notification ids from them. One-shot hashes
 * meet in sha256Digest(), which picks the module's function or Qt's by input size; Sha256Stream
 * picks once, when its State is built, whatever the size to come. Where the module's functions
 * cannot be resolved, Qt does the work instead.
 */
#include "core/keyed_hash.h"

#include "core/module_function.h"

#include <QCryptographicHash>

#include <exception>
#include <optional>

QString keyedSha256(const QString &owner, const QString &key)
{
    QByteArray bytes = owner.toUtf8();
    // The separator keeps the border between the parts in the hash: "ab" with "c" and "a" with
    // "bc" would otherwise both hash "abc".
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
    // Resolved once, on the first call. The exception is caught inside the initializer, so a
    // failure is remembered as null too and the module is not tried again in this run.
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

// The module's digest taken piece by piece (see fast_sha256.cpp).
struct FastSha256Stream
{
    using Begin = void *(*)();
    using Add = void (*)(void *, const char *, qsizetype);
    using End = void (*)(void *, unsigned char *);
    Begin begin = nullptr;
    Add add = nullptr;
    End end = nullptr;
};

const FastSha256Stream *fastSha256Stream()
{
    // All three functions or none: one missing symbol throws and leaves the whole set empty, so a
    // stream is never begun without its end.
    static const std::optional<FastSha256Stream> functions = []() -> std::optional<FastSha256Stream> {
        try {
            const QString module = moduleBesideApp(QStringLiteral("pyrello_signatures.so"));
            return FastSha256Stream{moduleFunction<FastSha256Stream::Begin>(module, "pyrelloSha256Begin"),
                                    moduleFunction<FastSha256Stream::Add>(module, "pyrelloSha256Add"),
                                    moduleFunction<FastSha256Stream::End>(module, "pyrelloSha256End")};
        } catch (const std::exception &) {
            return std::nullopt; // not installed beside this program: Qt's own
        }
    }();
    return functions ? &*functions : nullptr;
}

} // namespace

struct Sha256Stream::State
{
    const FastSha256Stream *fast = fastSha256Stream();
    // Uses `fast`, so it must stay declared after it.
    void *fastState = fast ? fast->begin() : nullptr;
    std::optional<QCryptographicHash> qt;

    State()
    {
        // Also taken when begin() returns null. Exactly one of `fastState` and `qt` is set from
        // here until digest().
        if (!fastState) {
            qt.emplace(QCryptographicHash::Sha256);
        }
    }
    ~State()
    {
        // Still set only when digest() was never called; the stream is then ended without a place
        // for a digest.
        if (fastState) {
            fast->end(fastState, nullptr);
        }
    }
    State(const State &) = delete;
    State &operator=(const State &) = delete;
};

Sha256Stream::Sha256Stream()
    : _state(std::make_unique<State>())
{
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::add(QByteArrayView bytes)
{
    if (_state->fastState) {
        _state->fast->add(_state->fastState, bytes.data(), bytes.size());
    } else {
        _state->qt->addData(bytes);
    }
}

QByteArray Sha256Stream::digest()
{
    if (_state->fastState) {
        QByteArray digest(32, Qt::Uninitialized);
        _state->fast->end(_state->fastState, reinterpret_cast<unsigned char *>(digest.data()));
        // Ended above, so the destructor must not end it again. `qt` is empty on this path, which
        // is why nothing may be added or taken afterwards.
        _state->fastState = nullptr;
        return digest;
    }
    return _state->qt->result();
}

QString Sha256Stream::hex()
{
    return QString::fromLatin1(digest().toHex());
}

QByteArray sha256Digest(const QByteArray &bytes)
{
    // 1048576 bytes is the first size to try the module.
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
    // quint8 comes first because char may be signed: 0xff would widen to 0xffffffff and spoil the
    // other bytes.
    const auto byte = [&](int i) { return quint32(quint8(digest.at(i))); };
    const quint32 value = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    // Bytes ff 00 00 01 give 0xff000001, then 0x7f000001, so the id is never negative.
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
