#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// `text` broken into at most `maxLines` lines of at most `width` pixels in
// `font`; when it needs more, the last line kept ends with an ellipsis.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines);
