#include "routing/uri_component.h"

#include <QByteArray>
#include <QUrl>

QString encodeUriComponent(const QString &text)
{
    // toPercentEncoding keeps A-Z a-z 0-9 - . _ ~ and the extra set given here.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString decodeUriComponent(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}
