#pragma once

#include "ui/core/themes/app_theme.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/wrapping_label.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

class QLabel;
class QLocale;

// An on/off switch: a rounded track with a round thumb, primary while on.
// A click toggles it; toggled() tells the new state.
class PlannerSwitch : public ClickableWidget
{
    Q_OBJECT
public:
    explicit PlannerSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A check box row: an 18-pixel box, filled with primary and ticked while
// checked, and the text beside it. A click toggles it; toggled() tells the
// new state.
class PlannerCheckRow : public ClickableWidget
{
    Q_OBJECT
public:
    explicit PlannerCheckRow(const QString &text, QWidget *parent = nullptr);
    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QLabel *_label = nullptr;
};

// A label showing `text` in a theme style, named `key` when one is given.
// Short lines (times, headings) stay on one line; longer ones wrap.
QLabel *plannerLabel(QWidget *parent, TextStyle style, const QString &text, const QString &key = {},
                     TextTone tone = TextTone::Normal);

// A filter pill: a rounded label at least 48 high, filled with primary
// container and bordered in primary while selected, on the plain surface
// otherwise, with an optional pictogram before the label. Announced as a
// button with its selected state; a click only reports it.
class PlannerFilterPill : public ClickableWidget
{
    Q_OBJECT
public:
    explicit PlannerFilterPill(QWidget *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    // The pill takes `pictogram` (a widget of fixed size) as a child and
    // places it before the label.
    void setLeading(QWidget *pictogram);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void activate() override {}
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString _text;
    QWidget *_leading = nullptr;
};

// The date picker: a calendar from `first` to `last` that starts at
// `current`; none when cancelled.
QCoro::Task<std::optional<QDate>> chooseDate(QWidget *context, QDate current, QDate first, QDate last);
// The time picker in 24-hour form; none when cancelled.
QCoro::Task<std::optional<QTime>> chooseTime(QWidget *context, QTime current);
// Plan cards, the timing sheet and change times give the short date; the
// event-day timeline, its shift dialog, a conflict's serving time and the cook
// log give the medium one.
enum class PlannerDateStyle {
    Short, // "6/14/2030" / "2030. 06. 14."
    Medium, // "Jun 14, 2030" / "2030. jún. 14."
};
QString plannerDate(const QDate &date, PlannerDateStyle style = PlannerDateStyle::Short);
// An instant in local time: its date, " · " and the 24-hour time.
QString plannerDateTime(const QDateTime &instant, PlannerDateStyle style = PlannerDateStyle::Short);
// One date-time when both instants are equal; on one local day the date,
// " · " and both times joined by "–"; else both date-times joined by " – ".
QString plannerDateTimeWindow(const QDateTime &start, const QDateTime &end,
                              PlannerDateStyle style = PlannerDateStyle::Short);
// The full date: "Saturday, June 14, 2025" / "2025. június 14., szombat".
QString plannerFullDate(const QDate &date);
// The time of day in 24-hour form.
QString plannerTime(const QDateTime &local);
