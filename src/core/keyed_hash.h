#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// Lower-case hexadecimal SHA-256 of UTF-8 `owner`, one U+0000, UTF-8 `key`.
// Rows that must keep one identity across repeated adds use it as their id.
QString keyedSha256(const QString &owner, const QString &key);

// The 32 bytes of SHA-256 of `bytes` (Qt's own: the app loads no crypto
// library at start for the digests it takes then).
QByteArray sha256Digest(const QByteArray &bytes);

// Lower-case hexadecimal SHA-256 of the UTF-8 text.
QString sha256Hex(const QString &text);
QString sha256Hex(const QByteArray &bytes);

// `text` has the form of sha256Hex(): 64 lower-case hexadecimal digits.
bool isSha256Hex(const QString &text);

// SHA-256 taken piece by piece, for inputs read or written in pieces (the
// account export's photos and archive). Goes through the signatures module's
// OpenSSL when it stands beside the program (which loads it on the first
// stream), else through Qt's own.
class Sha256Stream
{
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream &) = delete;
    Sha256Stream &operator=(const Sha256Stream &) = delete;

    void add(QByteArrayView bytes);

    // The 32 bytes of SHA-256 of everything added so far. Ends the stream:
    // nothing may be added after it, and it is taken once.
    QByteArray digest();
    // digest() in lower-case hexadecimal.
    QString hex();

private:
    struct State;
    std::unique_ptr<State> _state;
};

// A 31-bit notification id: the first four bytes of SHA-256 of the UTF-8 text,
// read big-endian, with the top bit cleared.
int notificationIdFor(const QString &keyedText);
