#pragma once

#include "domain/models/grill_run_schedule.h"
#include "ui/core/widgets/pictogram.h"

#include <QColor>
#include <QList>

// The planner's pictograms: flat line drawings with rounded ends in theme
// colours, their lines scaled with the mark's side. Each keeps the colours it
// was drawn in and redraws only when they (or its state) change; a theme
// change redraws every mark whose colours moved.

// A square mark drawn from a list of theme colours.
class ThemedMark : public Pictogram
{
    Q_OBJECT
public:
    // The colours the picture was last drawn in.
    const QList<QColor> &colors() const { return _colors; }

protected:
    explicit ThemedMark(int size, QWidget *parent = nullptr);
    // Takes the current colours; call at the end of a subclass constructor.
    void takeColors();
    virtual QList<QColor> currentColors() const = 0;
    bool refreshColors() override;

private:
    QList<QColor> _colors;
};

// Two facing pages with the grill between them: two versions of one event.
class GrillEventConflictMark : public ThemedMark
{
    Q_OBJECT
public:
    explicit GrillEventConflictMark(int size, QWidget *parent = nullptr);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};

// A timeline of three nodes with a flame: the next task. The caller tints its
// line by the state of that task.
class GrillEventInterventionMark : public ThemedMark
{
    Q_OBJECT
public:
    GrillEventInterventionMark(int size, QColor line, QWidget *parent = nullptr);
    void setLineColor(const QColor &line);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;

private:
    QColor _line;
};

// One phase of a grill run on a disc: cutting board, coals, grill, food cover
// or clock. Decorative: hidden from assistive technology.
class GrillPhaseMark : public ThemedMark
{
    Q_OBJECT
public:
    GrillPhaseMark(int size, GrillRunPhase phase, QWidget *parent = nullptr);
    GrillRunPhase phase() const { return _phase; }
    void setPhase(GrillRunPhase phase);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;

private:
    GrillRunPhase _phase;
};

// A grill grate with a fire.
class GrillRunMark : public ThemedMark
{
    Q_OBJECT
public:
    explicit GrillRunMark(int size, QWidget *parent = nullptr);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};

// A small grate with a flame over an arrow to the right: the schedule moves later.
class GrillScheduleShiftMark : public ThemedMark
{
    Q_OBJECT
public:
    explicit GrillScheduleShiftMark(int size, QWidget *parent = nullptr);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};

// A step's check: a primary disc with a tick when checked, an outlined disc
// with three list lines when not.
class GrillStepCheckMark : public ThemedMark
{
    Q_OBJECT
public:
    GrillStepCheckMark(int size, bool checked, QWidget *parent = nullptr);
    bool isChecked() const { return _checked; }
    void setChecked(bool checked);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;

private:
    bool _checked;
};

// The grill profile card's mark: a kettle grill with a flame in a rounded frame.
class GrillMark : public ThemedMark
{
    Q_OBJECT
public:
    explicit GrillMark(int size = 56, QWidget *parent = nullptr);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};
