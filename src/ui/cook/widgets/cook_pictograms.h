#pragma once

#include "ui/core/widgets/pictogram.h"
#include "ui/core/widgets/tabular_label.h"

#include <QColor>

// The cook screen's own pictograms, drawn in theme colours. Each names its
// colour by a theme role (TabularLabel::Tone), so a theme switch repaints it
// in the new colours; a change of role repaints it at once.
using CookTone = TabularLabel::Tone;

// The stopwatch of the manual timers: a dial, a crown, two hands and a soft
// hub, in one colour (primary unless told otherwise).
class TimerPictogram : public Pictogram
{
    Q_OBJECT
public:
    explicit TimerPictogram(int edge, CookTone tone = CookTone::Primary, QWidget *parent = nullptr);

    CookTone tone() const { return _tone; }
    void setTone(CookTone tone);
    const QColor &color() const { return _color; }

    static void paint(QPainter &painter, const QSizeF &size, const QColor &color);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
    bool refreshColors() override;

private:
    CookTone _tone;
    QColor _color;
};

// The mark of a discovered probe: a disc in the highest surface container
// colour with an antenna and two waves in the mark's colour. The drawing is
// the same for every signal strength; assistive technology reads the one
// image by its label, which tells the strength.
class ProbeSignalMark : public Pictogram
{
    Q_OBJECT
public:
    static constexpr int size = 38;

    ProbeSignalMark(const QString &label, CookTone tone, QWidget *parent = nullptr);

    CookTone tone() const { return _tone; }

    static void paint(QPainter &painter, const QSizeF &size, const QColor &mark, const QColor &track);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
    bool refreshColors() override;

private:
    CookTone _tone;
    QColor _mark;
    QColor _track;
};

// The attention forecast's pictogram: a rising curve with a small clock on a
// tinted rounded square, in the card's accent colour (tertiary while a window
// is available, on-surface-variant otherwise).
class ProbeAttentionMark : public Pictogram
{
    Q_OBJECT
public:
    ProbeAttentionMark(int side, bool available, QWidget *parent = nullptr);

    void setAvailable(bool available);
    static QColor accentColor(bool available);

    static void paint(QPainter &painter, const QSizeF &size, const QColor &accent, const QColor &surface);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
    bool refreshColors() override;

private:
    bool _available;
    QColor _accent;
    QColor _surface;
};
