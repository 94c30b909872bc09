#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <utility>

class QWidget;

// Where a control with the keyboard focus sat in its part of the page,
// remembered so that the focus can stay there once the control is gone
// (deleted with what it acted on, hidden, or built again under the same name)
// instead of falling to the window's first control. The page scroll area
// (centred_column.cpp, where it is defined) and the modal surfaces use it.
class FocusPlace
{
public:
    FocusPlace() = default;
    // `control` inside `scope` (the page, or the window).
    FocusPlace(QWidget *control, QWidget *scope);

    QWidget *control() const { return _control.data(); }
    // The remembered control can still take the focus.
    bool holds() const;
    // Gives the focus to the remembered control or, when it is gone, to the
    // shown control of its name, else, in the nearest of its parts still
    // shown, to what took its place there (or else what came before it): a
    // control that stands in its place itself, or else the card or row that
    // did, itself, never a control inside it; or the part itself when that
    // card or row acts on Space or none is left.
    // False when nothing of it is left in `scope`.
    bool restore() const;

private:
    bool canTake(const QWidget *widget) const;

    QPointer<QWidget> _control;
    QPointer<QWidget> _scope;
    QString _name;
    // Its containers, nearest first, each with the index in its layout of
    // what holds the control and the control's place in reading order.
    struct Part
    {
        QPointer<QWidget> widget;
        int index = -1;
        std::pair<int, int> place;
    };
    QList<Part> _parts;
};
