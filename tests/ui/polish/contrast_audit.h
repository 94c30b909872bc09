#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QFont;
class QWidget;

// WCAG 2.1 relative luminance of an opaque colour, and the contrast ratio of
// two colours (1 to 21, lighter over darker).
double relativeLuminance(const QColor &color);
double contrastRatio(const QColor &first, const QColor &second);

// `color` painted over `background` (for a translucent text colour).
QColor composited(const QColor &color, const QColor &background);

// Large text in WCAG terms: at least 18 pt, or 14 pt and bold (1 pt = 4/3 px).
bool isLargeText(const QFont &font);

// One text (or icon) of a window as it was painted: the colour it is drawn in
// against the colour under it.
struct PaintedContrast
{
    enum class Kind { Text, LargeText, Icon };

    QString widget;   // class name and object name, e.g. QLabel#settings-title
    QString path;     // the object names of its named ancestors, outermost first
    QString sample;   // the first characters of the text
    Kind kind = Kind::Text;
    QColor foreground;
    QColor background;
    double ratio = 0;
    // False when the background under it is a picture or a gradient: the
    // ratio is then measured against the darkest/lightest quarter of it.
    bool uniformBackground = true;

    double required() const { return kind == Kind::Text ? 4.5 : 3.0; }
    bool passes() const { return ratio + 0.005 >= required(); }
};

// Every visible text widget of `window` (labels, buttons, text fields, the
// kit's custom-painted labels) and every control drawn without text (icon
// buttons, switches), measured
// against the pixels the window actually painted under it. The text colour is
// the widget's own (its palette after the style sheet, or the theme role it
// paints with); for the kit's custom-painted controls it is read from the
// rendered pixels. Text in the disabled role is measured like any other
// unless it is part of a control that is switched off (a disabled button,
// field or chip a person acts on), whose label WCAG exempts.
QList<PaintedContrast> auditContrast(QWidget *window);

QString describe(const PaintedContrast &contrast);
