#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QWidget>

class QPainter;
class QPainterPath;

// The input state of every custom control: hover, pressed, keyboard focus,
// disabled and (optionally) checked. Subclasses paint from it; activation by
// mouse, Space or Enter emits clicked(). Each control should carry an
// accessible name (setAccessibleName) — assistive technology sees a button.
class ClickableWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ClickableWidget(QWidget *parent = nullptr);
    ~ClickableWidget() override;

    bool isHovered() const { return _hovered; }
    bool isPressed() const { return _pressed; }
    // Focus that came from the keyboard (Tab), which shows a focus ring.
    bool hasVisibleFocus() const;

    bool isCheckable() const { return _checkable; }
    void setCheckable(bool checkable);
    bool isChecked() const { return _checked; }
    void setChecked(bool checked);

    // The role assistive technology announces (Button by default).
    QAccessible::Role accessibleRole() const { return _accessibleRole; }
    void setAccessibleRole(QAccessible::Role role) { _accessibleRole = role; }

    // Activates the control as a click would (also used by accessibility).
    void click();

Q_SIGNALS:
    void clicked();
    void toggled(bool checked);

protected:
    // The opacity of the state layer over the content colour: hover, focus,
    // pressed (0 when idle or disabled).
    qreal stateLayerOpacity() const;

    // A ring of the primary colour just inside `shape`, when focus is
    // visible; over a primary `fill`, one of the on-primary colour a ring
    // further in, so it shows.
    void paintFocusRing(QPainter &painter, const QPainterPath &shape, const QColor &fill = QColor()) const;

    // Called by click() before clicked(); a checkable control toggles here.
    virtual void activate();

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    // A control that paints nothing of its own (its children show it) shows
    // its focus as the common ring over it.
    void paintEvent(QPaintEvent *event) override;

private:
    bool _hovered = false;
    bool _pressed = false;
    bool _checkable = false;
    bool _checked = false;
    QAccessible::Role _accessibleRole = QAccessible::Button;
};

// Makes its members one stop of the Tab chain, as a group of radio buttons
// is: Tab reaches the checked member (the first while none is checked), and
// the arrow keys move focus to the previous or next member, round the ends,
// and click it, which chooses it; a strip that scrolls shows the member
// reached. Hidden and disabled members are skipped.
class ArrowKeyGroup : public QObject
{
    Q_OBJECT
public:
    explicit ArrowKeyGroup(QObject *parent);

    void addMember(ClickableWidget *member);
    // The members from now on, in the order the arrow keys walk them (a group
    // whose members are made again, or move).
    void setMembers(const QList<ClickableWidget *> &members);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateTabStop();

    QList<QPointer<ClickableWidget>> _members;
};
