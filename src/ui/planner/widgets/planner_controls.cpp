#include "ui/planner/widgets/planner_controls.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "l10n/unit_text.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/wrapping_label.h"
#include "ui/planner/texts/planner_texts.h"

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace t = texts::planner;

PlannerSwitch::PlannerSwitch(QWidget *parent)
    : ClickableWidget(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRole(QAccessible::CheckBox);
    setFixedSize(sizeHint());
}

QSize PlannerSwitch::sizeHint() const
{
    return {52, 32};
}

void PlannerSwitch::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = appTheme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const bool enabled = isEnabled();
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(track, track.height() / 2, track.height() / 2);
    QColor fill = on ? c.primary : c.surfaceContainerHighest;
    if (!enabled) {
        fill = withOpacity(c.onSurface, 0.12);
    }
    painter.fillPath(shape, fill);
    if (!on) {
        painter.setPen(QPen(enabled ? c.outline : withOpacity(c.onSurface, 0.12), 2));
        painter.drawPath(shape);
    }
    const qreal radius = on ? 12 : 8;
    const QPointF centre(on ? track.right() - track.height() / 2 : track.left() + track.height() / 2, track.center().y());
    painter.setPen(Qt::NoPen);
    QColor thumb = on ? c.onPrimary : c.outline;
    if (!enabled) {
        thumb = on ? c.surface : withOpacity(c.onSurface, 0.38);
    }
    painter.setBrush(thumb);
    painter.drawEllipse(centre, radius, radius);
    if (const qreal layer = stateLayerOpacity(); layer > 0) {
        painter.fillPath(shape, withOpacity(c.onSurface, layer));
    }
    paintFocusRing(painter, shape);
}

namespace {

constexpr int checkBoxSize = 18;
constexpr int checkRowHeight = 40;
constexpr int checkTextGap = 12;
// Room around the box for the state layer.
constexpr int checkInset = 4;

} // namespace

PlannerCheckRow::PlannerCheckRow(const QString &text, QWidget *parent)
    : ClickableWidget(parent)
    , _text(text)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRole(QAccessible::CheckBox);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(checkRowHeight);
    // The text wraps: a long recipe title shows whole on as many lines as it takes.
    _label = wrappingLabel(this, TextStyle::BodyLarge);
    _label->setText(text);
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(this);
    const int lineMargin = (checkRowHeight - QFontMetrics(appTheme().font(TextStyle::BodyLarge)).height()) / 2;
    layout->setContentsMargins(checkInset + checkBoxSize + checkTextGap, std::max(0, lineMargin), checkInset,
                               std::max(0, lineMargin));
    layout->addWidget(_label, 1);
}

void PlannerCheckRow::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = appTheme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const bool enabled = isEnabled();
    // Beside the first line of the text.
    const QRectF box(checkInset, (checkRowHeight - checkBoxSize) / 2.0, checkBoxSize, checkBoxSize);

    QPainterPath layer;
    layer.addRoundedRect(box.adjusted(-checkInset, -checkInset, checkInset, checkInset), 6, 6);
    if (const qreal opacity = stateLayerOpacity(); opacity > 0) {
        painter.fillPath(layer, withOpacity(on ? c.primary : c.onSurface, opacity));
    }
    const QColor accent = enabled ? c.primary : withOpacity(c.onSurface, 0.38);
    if (on) {
        QPainterPath shape;
        shape.addRoundedRect(box, 2, 2);
        painter.fillPath(shape, accent);
        paintKitIcon(painter, KitIcon::Check, box.adjusted(1, 1, -1, -1), enabled ? c.onPrimary : c.surface);
    } else {
        painter.setPen(QPen(enabled ? c.onSurfaceVariant : withOpacity(c.onSurface, 0.38), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
    }
    paintFocusRing(painter, layer);
}

namespace {

constexpr int shortLine = 48;
constexpr int pillHeight = 48;
constexpr int pillPadding = 16;
constexpr int pillGap = 8;

} // namespace

QLabel *plannerLabel(QWidget *parent, TextStyle style, const QString &text, const QString &key, TextTone tone)
{
    QLabel *label = wrappingLabel(parent, style, tone);
    label->setText(text);
    // A wrapping label costs a text layout at every width the page is laid
    // out at; a short line never needs one.
    label->setWordWrap(text.size() > shortLine);
    if (!key.isEmpty()) {
        label->setObjectName(key);
    }
    return label;
}

PlannerFilterPill::PlannerFilterPill(QWidget *parent)
    : ClickableWidget(parent)
{
    // Checkable only to announce the selected state; the owner selects.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlannerFilterPill::setText(const QString &text)
{
    if (text == _text) {
        return;
    }
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PlannerFilterPill::setLeading(QWidget *pictogram)
{
    _leading = pictogram;
    pictogram->setParent(this);
    pictogram->setAttribute(Qt::WA_TransparentForMouseEvents);
    updateGeometry();
}

QSize PlannerFilterPill::sizeHint() const
{
    const QFontMetrics fm(appTheme().font(TextStyle::LabelLarge));
    int width = 2 * pillPadding + fm.horizontalAdvance(_text);
    if (_leading) {
        width += _leading->minimumWidth() + pillGap;
    }
    return {width, std::max(pillHeight, fm.height() + 2 * appTheme().metrics.chipPaddingVertical)};
}

void PlannerFilterPill::resizeEvent(QResizeEvent *event)
{
    ClickableWidget::resizeEvent(event);
    if (_leading) {
        const QSize size = _leading->minimumSize(); // a pictogram's fixed size
        _leading->setGeometry(pillPadding, (height() - size.height()) / 2, size.width(), size.height());
    }
}

void PlannerFilterPill::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = appTheme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    const bool selected = isChecked();
    const QColor content = selected ? c.onPrimaryContainer : c.onSurface;
    painter.fillPath(shape, selected ? c.primaryContainer : c.surface);
    if (const qreal layer = stateLayerOpacity(); layer > 0) {
        painter.fillPath(shape, withOpacity(content, layer));
    }
    painter.setPen(QPen(selected ? c.primary : c.outlineVariant, 1));
    painter.drawPath(shape);
    painter.setFont(appTheme().font(TextStyle::LabelLarge));
    painter.setPen(content);
    const qreal x = pillPadding + (_leading ? _leading->width() + pillGap : 0);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, _text);
    paintFocusRing(painter, shape);
}

namespace {

// Puts `editor` into `overlay` above Cancel and OK. OK is the default
// button, so Return in the editor chooses; Escape cancels.
void addPickerActions(ModalOverlay *overlay, QWidget *editor)
{
    overlay->bodyLayout()->addWidget(editor);
    auto *actions = new QHBoxLayout();
    actions->addStretch();
    auto *cancel = new QPushButton(localized(t::cancel), overlay->body());
    cancel->setObjectName(QStringLiteral("planner-picker-cancel"));
    cancel->setProperty("buttonStyle", QStringLiteral("text"));
    auto *ok = new QPushButton(localized(t::choose), overlay->body());
    ok->setObjectName(QStringLiteral("planner-picker-ok"));
    ok->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    overlay->bodyLayout()->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, overlay, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, overlay, &QDialog::accept);
    overlay->setInitialFocus(editor);
}

} // namespace

QCoro::Task<std::optional<QDate>> chooseDate(QWidget *context, QDate current, QDate first, QDate last)
{
    AwaitedDialog overlay(new ModalOverlay(context, ModalOverlay::Placement::Centered, 420));
    overlay->setObjectName(QStringLiteral("planner-date-picker"));
    auto *calendar = new QCalendarWidget(overlay->body());
    calendar->setObjectName(QStringLiteral("planner-date-picker-calendar"));
    calendar->setLocale(plannerLocale());
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(current);
    addPickerActions(overlay.get(), calendar);
    // The calendar keeps Return for itself and answers it (and a double
    // click on a day) with activated().
    QObject::connect(calendar, &QCalendarWidget::activated, overlay.get(), &QDialog::accept);
    const int result = co_await overlay.open();
    if (!overlay || result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return calendar->selectedDate();
}

QCoro::Task<std::optional<QTime>> chooseTime(QWidget *context, QTime current)
{
    AwaitedDialog overlay(new ModalOverlay(context, ModalOverlay::Placement::Centered, 320));
    overlay->setObjectName(QStringLiteral("planner-time-picker"));
    auto *edit = new QTimeEdit(current, overlay->body());
    edit->setObjectName(QStringLiteral("planner-time-picker-edit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    setTextStyle(edit, TextStyle::HeadlineSmall);
    addPickerActions(overlay.get(), edit);
    const int result = co_await overlay.open();
    if (!overlay || result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return edit->time();
}

QLocale plannerLocale()
{
    return l10n().localeName() == QStringLiteral("hu") ? QLocale(QLocale::Hungarian, QLocale::Hungary)
                                                       : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString plannerDate(const QDate &date, PlannerDateStyle style)
{
    const bool hu = plannerLocale().language() == QLocale::Hungarian;
    if (style == PlannerDateStyle::Short) {
        return plannerLocale().toString(date, hu ? QStringLiteral("yyyy. MM. dd.") : QStringLiteral("M/d/yyyy"));
    }
    return plannerLocale().toString(date, hu ? QStringLiteral("yyyy. MMM d.") : QStringLiteral("MMM d, yyyy"));
}

QString plannerDateTime(const QDateTime &instant, PlannerDateStyle style)
{
    const QDateTime local = instant.toLocalTime();
    return plannerDate(local.date(), style) + QStringLiteral(" · ") + plannerTime(local);
}

QString plannerDateTimeWindow(const QDateTime &start, const QDateTime &end, PlannerDateStyle style)
{
    if (start == end) {
        return plannerDateTime(start, style);
    }
    const QDateTime from = start.toLocalTime();
    const QDateTime to = end.toLocalTime();
    if (from.date() == to.date()) {
        return unit_text::tightRange(plannerDateTime(from, style), plannerTime(to));
    }
    return unit_text::range(plannerDateTime(start, style), plannerDateTime(end, style));
}

QString plannerFullDate(const QDate &date)
{
    return plannerLocale().toString(date, QLocale::LongFormat);
}

QString plannerTime(const QDateTime &local)
{
    return local.toLocalTime().toString(QStringLiteral("HH:mm"));
}
