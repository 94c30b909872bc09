/*
 * Breaks text into a limited number of lines for a given font and width, and wraps tool tip text
 * so that its markup is shown literally.
 */
#include "ui/core/widgets/wrapped_text.h"

#include <QFontMetricsF>
#include <QTextLayout>

QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0 || width <= 0) {
        return lines;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the line is broken inside rather than left to run past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line allowed takes the rest of the text, elided.
            const QString rest = text.mid(line.textStart()).simplified();
            // elidedText() returns a text that fits unchanged, so the ellipsis appears only when
            // something is left out. With maxLines of 1 the whole text comes through here.
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QString plainToolTip(const QString &text)
{
    if (text.isEmpty()) {
        return {};
    }
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
