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
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
};

// The date picker: a calendar from `first` to `last` that starts at
// `current`; none when cancelled.
QCoro::Task<std::optional<QDate>> chooseDate(QWidget *context, QDate current, QDate first, QDate last);
// The time picker in 24-hour form; none when cancelled.
QCoro::Task<std::optional<QTime>> chooseTime(QWidget *context, QTime current);

// The interface language's locale ("en" or "hu").
QLocale plannerLocale();
// The short date of the interface language: "6/14/2025" / "2025. 06. 14.".
QString plannerShortDate(const QDate &date);
// The full date: "Saturday, June 14, 2025" / "2025. június 14., szombat".
QString plannerFullDate(const QDate &date);
// The time of day in 24-hour form.
QString plannerTime(const QDateTime &local);
