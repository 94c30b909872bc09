#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// `text` broken into at most `maxLines` lines of at most `width` pixels in
// `font`; when it needs more, the last line kept ends with an ellipsis.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines);

// A tool tip that shows `text` exactly as written. Qt reads a tool tip that
// looks like markup as rich text (pictures, links, tables), so the text goes
// escaped into a paragraph of its own that keeps its spaces and line breaks;
// an empty text stays empty, which shows no tip.
QString plainToolTip(const QString &text);
