/*
 * Paints the planner's clickable controls, runs its date and time pickers, and puts dates and
 * times into words. The switch, check row and filter pill read the theme and their checked state
 * anew at each paint, so a repaint is enough to show a change of either. Each picker builds a
 * modal overlay around an editor, waits for it to close and returns the value, or none unless it
 * was accepted. In the date picker a key filter on the calendar turns typed digits into a
 * selection, and its refusal state decides whether OK may close the dialog. The text functions
 * build on one another, from a plain date up to a window between two instants.
 */
#include "ui/planner/widgets/planner_controls.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "l10n/time_of_day.h"
#include "l10n/unit_text.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/wrapping_label.h"
#include "ui/planner/texts/planner_texts.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QTextCharFormat>
#include <QToolButton>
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
    // Inset by one pixel so that the two-pixel outline, half of which falls outside its path,
    // stays within the widget. At 52 by 32 the track is 50 by 30 with ends of radius 15.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(track, track.height() / 2, track.height() / 2);
    QColor fill = on ? c.primary : c.surfaceContainerHighest;
    if (!enabled) {
        fill = withOpacity(c.onSurface, 0.12);
    }
    painter.fillPath(shape, fill);
    // Only the off state has an outline. The painter has no brush yet, so drawPath strokes the
    // edge and leaves the fill as it is.
    if (!on) {
        painter.setPen(QPen(enabled ? c.outline : withOpacity(c.onSurface, 0.12), 2));
        painter.drawPath(shape);
    }
    const qreal radius = on ? 12 : 8;
    // The thumb sits at the centre of the track's rounded end. With the track running from 1 to
    // 51, that is x = 51 - 15 = 36 when on and 1 + 15 = 16 when off.
    const QPointF centre(on ? track.right() - track.height() / 2 : track.left() + track.height() / 2, track.center().y());
    painter.setPen(Qt::NoPen);
    QColor thumb = on ? c.onPrimary : c.outline;
    if (!enabled) {
        thumb = on ? c.surface : withOpacity(c.onSurface, 0.38);
    }
    painter.setBrush(thumb);
    painter.drawEllipse(centre, radius, radius);
    // Painted after the thumb, so hover and press tint the thumb together with the track.
    if (const qreal layer = stateLayerOpacity(); layer > 0) {
        painter.fillPath(shape, withOpacity(c.onSurface, layer));
    }
    paintFocusRing(painter, shape, fill);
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
    // The label covers most of the row. Without this it would take the presses meant for the row,
    // and a click on the text would not toggle it.
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(this);
    // Centres the first line of text on the box. A font 24 high gives (40 - 24) / 2 = 8 above and
    // below, so a single line fills the 40 high row exactly, and its middle at 20 is also the
    // box's. A font taller than the row would give a negative margin, hence the floor of 0 below.
    const int lineMargin = (checkRowHeight - QFontMetrics(appTheme().font(TextStyle::BodyLarge)).height()) / 2;
    layout->setContentsMargins(checkInset + checkBoxSize + checkTextGap, std::max(0, lineMargin), checkInset,
                               std::max(0, lineMargin));
    layout->addWidget(_label, 1);
}

// Draws only the box and its states; the text is the child label's. The box stays at the top of
// the row however many lines the label takes.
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
        // The two-pixel pen straddles its path, so the path is drawn one pixel in, which makes the
        // outer edge match the filled box of the checked state.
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

// Wrapping is decided once, from the text given here: 48 characters stay on one line, 49 may wrap.
// A caller that sets longer text later must turn wrapping on itself, as chooseDate does for its
// note. An empty key leaves the label without an object name.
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

// The size policy is fixed, so the pill's width follows sizeHint(): new text needs
// updateGeometry() for the layout as well as update() for the paint. Equal text returns early and
// costs neither.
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

// The pill becomes the pictogram's parent and so owns it. The pictogram must not be null, and it
// must carry its size as its minimum size, since sizeHint() and resizeEvent() read it from there.
// It ignores the mouse so that a press on it reaches the pill.
void PlannerFilterPill::setLeading(QWidget *pictogram)
{
    _leading = pictogram;
    pictogram->setParent(this);
    pictogram->setAttribute(Qt::WA_TransparentForMouseEvents);
    updateGeometry();
}

// Text 60 wide with a pictogram 24 wide gives 2 * 16 + 60 + 24 + 8 = 124; without the pictogram it
// is 92. The height is at least 48 and grows only when the font and its padding need more.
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
    // Half a pixel in, so that the one-pixel outline covers whole pixels and looks sharp.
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
    // Must agree with the sum in sizeHint() and the place given in resizeEvent(): the text starts
    // at 16 alone, or at 16 + 24 + 8 = 48 beside a pictogram 24 wide.
    const qreal x = pillPadding + (_leading ? _leading->width() + pillGap : 0);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, _text);
    paintFocusRing(painter, shape);
}

namespace {

// Puts `editor` into `overlay` above Cancel and OK. OK is the default
// button, so Return in the editor chooses; Escape cancels.
void addPickerActions(ModalOverlay *overlay, QWidget *editor)
{
    // The editor goes in before the buttons. chooseDate relies on this order when it puts its note
    // directly after the calendar.
    overlay->bodyLayout()->addWidget(editor);
    auto *actions = new QHBoxLayout();
    actions->addStretch();
    auto *cancel = new QPushButton(localized(t::cancel), overlay->body());
    cancel->setObjectName(QStringLiteral("planner-picker-cancel"));
    cancel->setProperty("buttonStyle", QStringLiteral("text"));
    auto *ok = new QPushButton(localized(t::choose), overlay->body());
    // chooseDate finds the button by this name, so both places must change together.
    ok->setObjectName(QStringLiteral("planner-picker-ok"));
    ok->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    overlay->bodyLayout()->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, overlay, &QDialog::reject);
    // This suits an editor whose value can be taken at any time. chooseDate cuts this connection
    // and puts its own check in its place.
    QObject::connect(ok, &QPushButton::clicked, overlay, &QDialog::accept);
    overlay->setInitialFocus(editor);
}

} // namespace

namespace {

// The date picker's calendar in the app's scheme: the days in the theme's
// roles (the picked day on primary, today ringed, the days of the next and
// last month in the variant tone, those that cannot be chosen dimmed as
// disabled content), the weekdays' names alike, and the month's arrows
// drawn by the kit. Follows a theme change while it shows.
class PlannerCalendar final : public QCalendarWidget
{
public:
    explicit PlannerCalendar(QWidget *parent)
        : QCalendarWidget(parent)
    {
        setGridVisible(false);
        // Rows tall enough for the round marks of the picked day and today.
        setMinimumHeight(minimumRows);
        applyScheme();
        connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &PlannerCalendar::applyScheme);
    }

protected:
    // The base class's painting is not called, so everything in a cell, its background included,
    // is drawn here. Both ends of the date range count as choosable. The picked day is tested
    // before today, so a picked today shows the filled disc and not the ring.
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        const AppTheme &theme = appTheme();
        const ColorScheme &c = theme.colors;
        const bool choosable = date >= minimumDate() && date <= maximumDate();
        const bool shownMonth = date.month() == monthShown() && date.year() == yearShown();
        QColor ink = !choosable ? withOpacity(c.onSurface, theme.metrics.disabledContentOpacity)
                     : shownMonth ? c.onSurface
                                  : c.onSurfaceVariant;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(rect, c.surfaceContainerLow);
        const qreal side = std::min(rect.width(), rect.height()) - 4;
        // QRect::center() works in whole pixels: a cell 41 wide reports 20 where its middle is
        // 20.5. The 0.5 makes up for that, so a mark of side 37 runs from 2 to 39, centred in the
        // cell.
        const QRectF mark(QPointF(rect.center()) - QPointF(side / 2 - 0.5, side / 2 - 0.5), QSizeF(side, side));
        if (date == selectedDate() && choosable) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(c.primary);
            painter->drawEllipse(mark);
            ink = c.onPrimary;
        } else if (date == QDate::currentDate()) {
            painter->setPen(QPen(choosable ? c.primary : ink, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
            if (choosable) {
                ink = c.primary;
            }
        }
        painter->setFont(theme.font(TextStyle::BodyLarge));
        painter->setPen(ink);
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }

    void changeEvent(QEvent *event) override
    {
        // The base class goes first, because it may set the toolkit's arrows again; applyArrows()
        // then replaces them. In the other order the toolkit's arrows would win.
        QCalendarWidget::changeEvent(event);
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutDirectionChange) {
            applyArrows();
        }
    }

private:
    void applyScheme()
    {
        const AppTheme &theme = appTheme();
        const ColorScheme &c = theme.colors;
        // The weekdays' names: all in the variant tone (no red weekend).
        QTextCharFormat names;
        names.setForeground(c.onSurfaceVariant);
        names.setBackground(c.surfaceContainerLow);
        names.setFont(theme.font(TextStyle::LabelLarge));
        setHeaderTextFormat(names);
        // A weekday's own format outranks the header's, and the toolkit gives the weekend a red
        // one, so each of the seven days is set.
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            QTextCharFormat plain;
            plain.setForeground(c.onSurfaceVariant);
            setWeekdayTextFormat(Qt::DayOfWeek(day), plain);
        }
        QPalette palette = this->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, c.surfaceContainerLow);
            palette.setColor(group, QPalette::AlternateBase, c.surfaceContainerLow);
            palette.setColor(group, QPalette::Window, c.surfaceContainerLow);
        }
        palette.setColor(QPalette::Active, QPalette::Text, c.onSurface);
        palette.setColor(QPalette::Inactive, QPalette::Text, c.onSurface);
        setPalette(palette);
        // HexArgb keeps the opacity in the colour's name. The plain name() drops it, and the hover
        // would come out as a solid block.
        const QString hover = withOpacity(c.onSurface, 0.08).name(QColor::HexArgb);
        setStyleSheet(QStringLiteral(
                          "QWidget#qt_calendar_navigationbar { background: %1; }"
                          "QWidget#qt_calendar_navigationbar QToolButton { color: %2; background: transparent;"
                          " border: none; border-radius: 18px; padding: 6px 10px; min-height: 24px; }"
                          "QWidget#qt_calendar_navigationbar QToolButton:hover { background: %3; }"
                          "QWidget#qt_calendar_navigationbar QToolButton::menu-indicator { image: none; width: 0; }"
                          "QAbstractItemView { background: %1; selection-background-color: %1; }")
                          .arg(c.surfaceContainerLow.name(), c.onSurface.name(), hover));
        // Comes after the style sheet, since setting that is itself a change of style.
        applyArrows();
    }

    // The toolkit puts its own arrows back on every change of style.
    // An arrow is disabled at the first or last month that can be chosen.
    void applyArrows()
    {
        const AppTheme &theme = appTheme();
        const QColor color = theme.colors.onSurfaceVariant;
        const QColor disabled = withOpacity(theme.colors.onSurface, theme.metrics.disabledContentOpacity);
        const qreal ratio = devicePixelRatioF();
        for (const auto &[name, forward] : {std::pair{"qt_calendar_prevmonth", false}, std::pair{"qt_calendar_nextmonth", true}}) {
            // The buttons belong to the toolkit and can be reached only by its internal object
            // names. If a name is not found, that button is left as it is.
            if (auto *button = findChild<QToolButton *>(QLatin1String(name))) {
                QIcon icon = chevronIcon(forward, color, ratio);
                // A pixmap of its own for the disabled state, so that the icon does not fall back
                // on a greyed copy made by the style.
                icon.addPixmap(chevronIcon(forward, disabled, ratio).pixmap(QSize(chevronSize, chevronSize), ratio),
                               QIcon::Disabled);
                button->setIcon(icon);
                button->setIconSize(QSize(chevronSize, chevronSize));
            }
        }
    }

    static QIcon chevronIcon(bool forward, const QColor &color, qreal ratio)
    {
        return paintedIcon(chevronSize, ratio, [forward, color](QPainter &painter, qreal side) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(color, side / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The two arrows mirror each other. At side 24 the next arrow runs from x = 9.6 to its
            // tip at 15.6, the previous one from 14.4 to 8.4, with a pen 2 wide.
            const qreal x = forward ? side * 0.4 : side * 0.6;
            const qreal tip = forward ? side * 0.65 : side * 0.35;
            painter.drawPolyline(QPolygonF({QPointF(x, side * 0.25), QPointF(tip, side * 0.5), QPointF(x, side * 0.75)}));
        });
    }

    static constexpr int chevronSize = 24;
    static constexpr int minimumRows = 320;
};

// A day typed on the calendar: one or two digits pick that day of the month
// it shows. A day that cannot be chosen stays unpicked, and the note under
// the calendar says why until another day is picked; meanwhile OK leaves the
// picker open, and Return picks the nearest day that can be chosen in its
// place and says so (the next Return chooses it). A first digit that cannot
// be chosen alone but may begin a longer day ("2" of "24") waits for the next
// digit instead of being refused; Return judges it alone. Other keys work as
// before.
class TypedDay final : public QObject
{
public:
    // The calendar is the parent, so this object needs no owner and goes with it. Keys are caught
    // on the inner view, which holds the focus while days are picked. A click or a turn of the
    // page drops the typed digits, as they counted for the month shown before.
    TypedDay(QCalendarWidget *calendar, QLabel *note)
        : QObject(calendar)
        , _calendar(calendar)
        , _note(note)
    {
        // The toolkit's own typing box reads the locale's whole date and
        // ignores what it cannot place; this takes the digits instead.
        calendar->setDateEditEnabled(false);
        if (auto *view = calendar->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"))) {
            view->installEventFilter(this);
        }
        connect(calendar, &QCalendarWidget::clicked, this, &TypedDay::clear);
        connect(calendar, &QCalendarWidget::currentPageChanged, this, &TypedDay::clear);
    }

    // True also while a first digit waits for its second: the calendar's selection is then still
    // the earlier day, and OK must not return that one.
    bool refused() const { return _refused || _waiting; }

protected:
    // Returning true keeps the key from the calendar, false lets it through. After pickNearest()
    // has answered one Return, the next finds nothing refused and passes on, so the calendar
    // answers it with activated() and the picker closes.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Digits pressed with Ctrl, Alt or Meta are shortcuts and not days, so they go the way of
        // the other keys. Shift is not excluded, since some keyboard layouts need it to type a
        // digit.
        const bool digit = text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9'
                           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (digit) {
            type(text.at(0).digitValue());
            return true;
        }
        if (key->key() == Qt::Key_Backspace && !_typed.isEmpty()) {
            _typed.chop(1);
            pick();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (_refused) {
                pickNearest();
                return true;
            }
            if (_waiting) {
                _waiting = false;
                pick(); // judged alone: it says why it cannot be chosen
                _typed.clear();
                return true;
            }
            _typed.clear(); // answered: the next digit begins another day
        } else {
            clear(); // the arrows and the rest pick as usual
        }
        return false;
    }

private:
    void type(int digit)
    {
        const QDate month(_calendar->yearShown(), _calendar->monthShown(), 1);
        QString next = _typed + QString::number(digit);
        // Keeps the typed text to two digits and to a day the shown month has. In a month of 30
        // days "1" then "5" gives 15, but "3" then "5" would be 35, so 5 begins a new day; a third
        // digit does the same.
        if (next.size() > 2 || next.toInt() > month.daysInMonth()) {
            next = QString::number(digit); // a new day begins
        }
        _typed = next;
        pick();
    }

    void pick()
    {
        const int day = _typed.toInt();
        // A lone "0" or an empty text names no day yet. The zero stays typed, so "0" then "5"
        // still gives 5.
        if (day < 1) {
            showRefusal({});
            return;
        }
        const QDate month(_calendar->yearShown(), _calendar->monthShown(), 1);
        const QDate date = month.addDays(day - 1);
        const bool outside = date < _calendar->minimumDate() || date > _calendar->maximumDate();
        // Waits only if the digit with a zero behind it is still a day of this month. When the
        // range starts on the 12th of a month of 31 days, "1" waits because 10 fits, while "4" is
        // refused at once because 40 does not.
        _waiting = outside && _typed.size() == 1 && day * 10 <= month.daysInMonth();
        if (_waiting) {
            showRefusal({});
        } else if (date < _calendar->minimumDate()) {
            // Kept for pickNearest(), which uses it both to tell which end of the range is nearer
            // and to name the day in its note.
            _refusedDay = date;
            showRefusal(localized(t::dayBeforeFirst)
                            .arg(plannerDate(date, PlannerDateStyle::Medium),
                                 plannerDate(_calendar->minimumDate(), PlannerDateStyle::Medium)));
        } else if (date > _calendar->maximumDate()) {
            _refusedDay = date;
            showRefusal(localized(t::dayAfterLast)
                            .arg(plannerDate(date, PlannerDateStyle::Medium),
                                 plannerDate(_calendar->maximumDate(), PlannerDateStyle::Medium)));
        } else {
            _calendar->setSelectedDate(date);
            showRefusal({});
        }
    }

    // The first or last day that can be chosen, in the refused day's place.
    void pickNearest()
    {
        const bool early = _refusedDay < _calendar->minimumDate();
        const QDate nearest = early ? _calendar->minimumDate() : _calendar->maximumDate();
        // This may turn the page, and the page's signal runs clear(), which empties the note. The
        // note is therefore written afterwards.
        _calendar->setSelectedDate(nearest);
        _typed.clear();
        // Lets the next Return or OK through. The note is set directly because showRefusal() would
        // count any text as a refusal and block OK again.
        _refused = false;
        _note->setText(localized(early ? t::earliestPicked : t::latestPicked)
                           .arg(plannerDate(_refusedDay, PlannerDateStyle::Medium),
                                plannerDate(nearest, PlannerDateStyle::Medium)));
        _note->setVisible(true);
    }

    void showRefusal(const QString &why)
    {
        // The text decides the state: an empty one lifts the refusal and hides the note, any other
        // blocks OK.
        _refused = !why.isEmpty();
        _note->setText(why);
        _note->setVisible(_refused);
    }

    void clear()
    {
        _typed.clear();
        _waiting = false;
        showRefusal({});
    }

    QCalendarWidget *_calendar;
    QLabel *_note;
    QString _typed;
    bool _refused = false;
    // Set whenever pick() refuses a day, and read only by pickNearest(), which runs only after a
    // refusal; until then it is an invalid date.
    QDate _refusedDay;
    bool _waiting = false; // a first digit that may begin a day that can be chosen
};

} // namespace

QCoro::Task<std::optional<QDate>> chooseDate(QWidget *context, QDate current, QDate first, QDate last)
{
    AwaitedDialog overlay(new ModalOverlay(context, ModalOverlay::Placement::Centered, 420));
    overlay->setObjectName(QStringLiteral("planner-date-picker"));
    auto *calendar = new PlannerCalendar(overlay->body());
    calendar->setObjectName(QStringLiteral("planner-date-picker-calendar"));
    calendar->setLocale(l10n().locale());
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(current);
    addPickerActions(overlay.get(), calendar);
    auto *note = plannerLabel(overlay->body(), TextStyle::BodyMedium, QString(),
                              QStringLiteral("planner-date-picker-note"), TextTone::Error);
    // plannerLabel turned wrapping off because the note starts empty, but the refusals name two
    // dates and can need a second line.
    note->setWordWrap(true);
    // Its room is kept while it says nothing: the picker keeps its size and
    // OK stays under the pointer as a refusal comes and goes.
    QSizePolicy keep = note->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    note->setSizePolicy(keep);
    note->setMinimumHeight(2 * note->fontMetrics().lineSpacing());
    note->hide();
    // Between the calendar and the buttons, which addPickerActions() has already placed.
    overlay->bodyLayout()->insertWidget(overlay->bodyLayout()->indexOf(calendar) + 1, note);
    auto *typed = new TypedDay(calendar, note);
    // OK, and Return on the calendar (which answers it and a double click on
    // a day with activated()), choose the picked day unless a typed one was
    // refused.
    auto *ok = overlay->findChild<QPushButton *>(QStringLiteral("planner-picker-ok"));
    // With the first connection left in place, OK would accept the dialog even while a typed day
    // is refused.
    QObject::disconnect(ok, &QPushButton::clicked, overlay.get(), &QDialog::accept);
    const auto choose = [dialog = overlay.get(), typed] {
        if (!typed->refused()) {
            dialog->accept();
        }
    };
    // The overlay is the receiver of both connections, so they end with it and the pointers held
    // by the function are not used after that.
    QObject::connect(ok, &QPushButton::clicked, overlay.get(), choose);
    QObject::connect(calendar, &QCalendarWidget::activated, overlay.get(), choose);
    const int result = co_await overlay.open();
    // The overlay may be gone when the wait ends, for instance with its parent. It is tested
    // first, since the calendar read below is a child of its body and would be gone too.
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
    // Shows hours from 00 to 23 in every language, whatever the locale's own habit.
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    setTextStyle(edit, TextStyle::HeadlineSmall);
    addPickerActions(overlay.get(), edit);
    const int result = co_await overlay.open();
    if (!overlay || result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return edit->time();
}

// Hungarian puts the year first; every other language gets the month-first order, with month names
// from its locale. The fifth of March 2030 in the short style is "2030. 03. 05." in Hungarian and
// "3/5/2030" otherwise; the medium style in English gives "Mar 5, 2030".
QString plannerDate(const QDate &date, PlannerDateStyle style)
{
    const bool hu = l10n().locale().language() == QLocale::Hungarian;
    if (style == PlannerDateStyle::Short) {
        return l10n().locale().toString(date, hu ? QStringLiteral("yyyy. MM. dd.") : QStringLiteral("M/d/yyyy"));
    }
    return l10n().locale().toString(date, hu ? QStringLiteral("yyyy. MMM d.") : QStringLiteral("MMM d, yyyy"));
}

QString plannerDateTime(const QDateTime &instant, PlannerDateStyle style)
{
    // Converted once, before the parts are taken, so that date and time belong to the same zone.
    // 23:30 UTC seen from two hours ahead is 01:30 on the next day, and both parts must say so.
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
    // The days are compared in local time, as they are shown. From 21:00 to 23:30 UTC, two hours
    // ahead, is 23:00 to 01:30, so both ends carry their date though the UTC day is the same. On
    // one local day the date stands only once, and equal ends show a single moment. The ends are
    // not put in order here.
    if (from.date() == to.date()) {
        return unit_text::tightRange(plannerDateTime(from, style), plannerTime(to));
    }
    return unit_text::range(plannerDateTime(start, style), plannerDateTime(end, style));
}

QString plannerFullDate(const QDate &date)
{
    // The wording and order are left wholly to the locale, unlike the patterns fixed in
    // plannerDate().
    return l10n().locale().toString(date, QLocale::LongFormat);
}

// Converts nothing itself: the caller passes a value already in local time, as the functions above
// do.
QString plannerTime(const QDateTime &local)
{
    return time_of_day::format(local);
}
