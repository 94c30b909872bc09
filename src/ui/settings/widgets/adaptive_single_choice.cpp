/*
 * Offers one choice out of several as segments in a row or as stacked radio rows, and swaps
 * between the two as width or text scale changes. The choices and the selected value live in the
 * control, while the body is disposable: build() deletes the old one, makes the new one from the
 * stored data and then marks the selection. A pick from either form ends in pick(), which reports
 * the value but does not store it. The owner confirms it through setSelectedValue(), so the
 * display follows the owner's value and not the click.
 */
#include "ui/settings/widgets/adaptive_single_choice.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/divider.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/segmented_button.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

constexpr int wideWidth = 480;
constexpr int narrowWidth = 320;
constexpr qreal largestSegmentedTextScale = 1.3;

constexpr int rowHeight = 56;
constexpr int rowInset = 6;      // between the card's edge and the rows
constexpr qreal rowRadius = 18;  // the selected row's highlight
constexpr int radioSize = 20;
constexpr int iconSize = 24;
constexpr int rowPadding = 16;
// The least width asked for by a row and by the whole control. A row with an icon then has 52
// pixels left for its label: it starts at 52 and must end at 104, before the icon and its padding.
constexpr int narrowestWidth = 160;

// One radio row of the stacked form: a radio mark, the label and the icon at
// the trailing side; the selected row is highlighted in secondary container.
class ChoiceRow final : public ClickableWidget
{
public:
    ChoiceRow(const AdaptiveChoice &choice, QWidget *parent)
        : ClickableWidget(parent)
        , _label(choice.label)
        , _icon(choice.icon)
    {
        setCheckable(true);
        setAccessibleRole(QAccessible::RadioButton);
        setAccessibleName(_label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setLabel(const QString &label)
    {
        _label = label;
        setAccessibleName(label);
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(appTheme().font(TextStyle::BodyLarge));
        // Adds up the same pieces that paintEvent() lays out: 68 for the paddings and radio mark,
        // then the label, then 40 more with an icon. A label 100 wide with an icon gives 208. A
        // change to the layout there has to be made here too.
        return {2 * rowPadding + radioSize + rowPadding + fm.horizontalAdvance(_label) + (_icon ? iconSize + rowPadding : 0),
                rowHeight};
    }
    QSize minimumSizeHint() const override { return {narrowestWidth, rowHeight}; }

protected:
    void activate() override
    {
        // Checked by the owner once the choice is taken.
    }

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        const ColorScheme &c = theme.colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);

        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rowRadius, rowRadius);
        const bool selected = isChecked();
        const QColor content = !isEnabled() ? withOpacity(c.onSurface, theme.metrics.disabledContentOpacity)
                               : selected   ? c.onSecondaryContainer
                                            : c.onSurface;
        if (selected) {
            painter.fillPath(shape, c.secondaryContainer);
        }
        // The state layer lies over the selection fill and under the mark and text, so it tints
        // the row without dulling its content. It uses the content colour, so it suits both the
        // selected and the plain row.
        if (const qreal layer = stateLayerOpacity(); layer > 0) {
            painter.fillPath(shape, withOpacity(content, layer));
        }

        // The radio mark: a ring, filled with a dot when selected.
        const QRectF radio(rowPadding, (height() - radioSize) / 2.0, radioSize, radioSize);
        const QColor mark = !isEnabled() ? content : selected ? c.primary : c.onSurfaceVariant;
        painter.setPen(QPen(mark, 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the outline, so the inset of 1 keeps the ring inside
        // its 20-pixel box.
        painter.drawEllipse(radio.adjusted(1, 1, -1, -1));
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark);
            painter.drawEllipse(radio.center(), 5, 5);
        }

        // The label gets what is left between the radio mark and the right edge. In a row 300 wide
        // it starts at 52 and ends at 284, or at 244 with an icon, which takes 260 to 284. A
        // longer label is cut with an ellipsis.
        qreal right = width() - rowPadding;
        if (_icon) {
            const QRectF iconRect(right - iconSize, (height() - iconSize) / 2.0, iconSize, iconSize);
            paintKitIcon(painter, *_icon, iconRect, selected ? c.onSecondaryContainer : c.onSurfaceVariant);
            right = iconRect.left() - rowPadding;
        }
        const QFont font = theme.font(TextStyle::BodyLarge);
        const QFontMetrics fm(font);
        const qreal left = radio.right() + rowPadding;
        painter.setFont(font);
        painter.setPen(content);
        painter.drawText(QRectF(left, 0, right - left, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         fm.elidedText(_label, Qt::ElideRight, int(right - left)));
        paintFocusRing(painter, shape);
    }

private:
    QString _label;
    std::optional<KitIcon> _icon;
};

} // namespace

AdaptiveSingleChoice::AdaptiveSingleChoice(QString keyPrefix, QVector<AdaptiveChoice> choices,
                                           QVariant selectedValue, std::function<void(const QVariant &)> onChanged,
                                           QWidget *parent)
    : QWidget(parent)
    , _keyPrefix(std::move(keyPrefix))
    , _choices(std::move(choices))
    , _selected(std::move(selectedValue))
    , _onChanged(std::move(onChanged))
{
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    // The height is fixed to the size hint, which comes from the body, so a change of form or
    // labels must be followed by updateGeometry() for the parent layout to make room.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Until a width is known it counts as unbounded.
    build(formFor(-1, _textScale));
}

AdaptiveSingleChoice::~AdaptiveSingleChoice() = default;

// At 480 or more the text scale does not matter. A width of 400 gives segments at scale 1.3 but
// rows at 1.5, and a width of 300 gives rows even at 1.0. Both limits belong to the segmented
// side.
AdaptiveSingleChoice::Form AdaptiveSingleChoice::formFor(int availableWidth, qreal textScale)
{
    if (availableWidth < 0 || availableWidth >= wideWidth
        || (availableWidth >= narrowWidth && textScale <= largestSegmentedTextScale)) {
        return Form::Segmented;
    }
    return Form::Stacked;
}

void AdaptiveSingleChoice::setSelectedValue(const QVariant &value)
{
    _selected = value;
    updateSelection();
}

void AdaptiveSingleChoice::setLabels(const QStringList &labels)
{
    // With fewer labels than choices the rest keep their old ones, and surplus labels are ignored.
    // The stored choices are changed first, so a later build() uses the new labels as well.
    for (qsizetype i = 0; i < _choices.size() && i < labels.size(); ++i) {
        _choices[i].label = labels[i];
    }
    if (auto *segmented = qobject_cast<SegmentedButton *>(_body)) {
        for (int i = 0; i < segmented->count(); ++i) {
            // Segment i belongs to choice i because build() adds them in that order.
            segmented->setSegmentLabel(i, _choices[i].label);
        }
    } else if (_body) {
        for (qsizetype i = 0; i < _choices.size(); ++i) {
            const QString key = _keyPrefix + QStringLiteral("-option-") + _choices[i].id;
            // Rows are found by object name, so ids must be distinct within one control. ChoiceRow
            // has no Q_OBJECT macro, so the search asks for its base class; the static_cast holds
            // because build() gives these names only to ChoiceRow objects.
            if (auto *row = _body->findChild<ClickableWidget *>(key)) {
                static_cast<ChoiceRow *>(row)->setLabel(_choices[i].label);
            }
        }
    }
    updateGeometry();
}

void AdaptiveSingleChoice::setTextScale(qreal scale)
{
    _textScale = scale;
    // Checked against the present width; if the control is resized later, resizeEvent() decides
    // again with the stored scale.
    const Form wanted = formFor(width(), scale);
    if (wanted != _form) {
        build(wanted);
    }
}

QSize AdaptiveSingleChoice::sizeHint() const
{
    return _body ? _body->sizeHint() : QSize(narrowestWidth, rowHeight);
}

QSize AdaptiveSingleChoice::minimumSizeHint() const
{
    // The width does not come from the body. If it did, a wide segmented row could keep the parent
    // layout from shrinking the control to the width at which it changes to rows.
    return {narrowestWidth, sizeHint().height()};
}

void AdaptiveSingleChoice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Form wanted = formFor(event->size().width(), _textScale);
    // Only crossing a limit causes a rebuild; within one form the existing body is just resized by
    // the layout.
    if (wanted != _form) {
        build(wanted);
    }
}

void AdaptiveSingleChoice::build(Form form)
{
    // The old body is deleted at once along with its segments or rows, so no pointer to them may
    // be kept across this call. Clearing _body matters because other methods take a null body to
    // mean that there is nothing to update.
    if (_body) {
        _layout->removeWidget(_body);
        delete _body;
        _body = nullptr;
    }
    _form = form;
    if (form == Form::Segmented) {
        auto *segmented = new SegmentedButton(this);
        segmented->setObjectName(_keyPrefix + QStringLiteral("-segmented"));
        for (const AdaptiveChoice &choice : _choices) {
            const int index = segmented->addSegment(choice.label, choice.icon);
            // Labels elide rather than push the page wider.
            segmented->segment(index)->setMinimumWidth(1);
        }
        segmented->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(segmented, &SegmentedButton::selectionChanged, this, &AdaptiveSingleChoice::pick);
        _body = segmented;
    } else {
        auto *card = new CardFrame(CardFrame::Variant::Outlined, this);
        card->setObjectName(_keyPrefix + QStringLiteral("-stacked"));
        card->setPadding(rowInset);
        card->setAccessibleName(QString());
        auto *rows = new QVBoxLayout(card);
        rows->setSpacing(0);
        rows->setContentsMargins(0, 0, 0, 0);
        // As the segments are: one Tab stop, the arrow keys choose.
        auto *keys = new ArrowKeyGroup(card);
        for (qsizetype i = 0; i < _choices.size(); ++i) {
            if (i > 0) {
                rows->addWidget(new Divider(Qt::Horizontal, card));
            }
            auto *row = new ChoiceRow(_choices[i], card);
            row->setObjectName(_keyPrefix + QStringLiteral("-option-") + _choices[i].id);
            // The index is captured by value, so each row reports its own position. It stays right
            // as long as the order of _choices does not change without a rebuild.
            connect(row, &ClickableWidget::clicked, this, [this, i] { pick(int(i)); });
            keys->addMember(row);
            rows->addWidget(row);
        }
        _body = card;
    }
    _layout->addWidget(_body);
    // The new body knows nothing of the selection yet, so it is marked here from _selected; this
    // is how the choice survives a change of form.
    updateSelection();
    updateGeometry();
}

void AdaptiveSingleChoice::updateSelection()
{
    // The first choice with an equal value wins if several share it. With no match the index stays
    // -1, which is passed on to the segments and leaves all rows unchecked.
    qsizetype selected = -1;
    for (qsizetype i = 0; i < _choices.size(); ++i) {
        if (_choices[i].value == _selected) {
            selected = i;
            break;
        }
    }
    if (auto *segmented = qobject_cast<SegmentedButton *>(_body)) {
        segmented->setSelectedIndex(int(selected));
        return;
    }
    for (qsizetype i = 0; _body && i < _choices.size(); ++i) {
        const QString key = _keyPrefix + QStringLiteral("-option-") + _choices[i].id;
        if (auto *row = _body->findChild<ClickableWidget *>(key)) {
            row->setChecked(i == selected);
        }
    }
}

void AdaptiveSingleChoice::pick(int index)
{
    // An index outside the list, such as -1 for no selection, is ignored and the owner is not
    // called.
    if (index < 0 || index >= _choices.size()) {
        return;
    }
    // Take a copy: the callback may replace the choices or this control.
    const QVariant value = _choices[index].value;
    QPointer<AdaptiveSingleChoice> self(this);
    if (_onChanged) {
        _onChanged(value);
    }
    // The callback may have destroyed this control, in which case self is null and no member may
    // be touched. Otherwise the display is set back to _selected: if "a" is selected, "b" is
    // tapped and the owner does not call setSelectedValue(), "a" is marked again.
    if (self) {
        updateSelection();
    }
}
