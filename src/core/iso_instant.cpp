#include "core/iso_instant.h"

#include <QRegularExpression>

QDateTime parseIsoInstantToMilliseconds(const QString &text)
{
    // The seconds, a decimal mark and three digits are kept; the digits after them go.
    static const QRegularExpression beyondMilliseconds(QStringLiteral(R"((:\d{2}[.,]\d{3})\d+)"));
    QString cut = text;
    cut.replace(beyondMilliseconds, QStringLiteral("\\1"));
    return QDateTime::fromString(cut, Qt::ISODateWithMs);
}
