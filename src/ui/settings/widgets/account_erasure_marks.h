#pragma once

#include "ui/core/widgets/planner_marks.h"

// The erasure card's mark: a book split into two separate halves, filled with
// the surface colour and stroked in the error colour, with short page lines
// on each half, a small flame in the gap and two crack strokes above and
// below it.
class SeveredBookMark : public ThemedMark
{
    Q_OBJECT
public:
    static constexpr int defaultSize = 56;

    explicit SeveredBookMark(int size = defaultSize, QWidget *parent = nullptr);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};

// An option tile's mark: a small open book with its spine; in the primary
// colour with a tertiary dot on the spine when the device keeps its history,
// in the error colour and crossed out when it is erased too.
class ErasureOptionMark : public ThemedMark
{
    Q_OBJECT
public:
    static constexpr int defaultSize = 42;

    ErasureOptionMark(bool erasesDevice, QWidget *parent = nullptr);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;

private:
    bool _erasesDevice;
};

// An option tile's selection: a ring, with a check mark inside while selected.
class ErasureSelectionMark : public ThemedMark
{
    Q_OBJECT
public:
    static constexpr int defaultSize = 24;

    explicit ErasureSelectionMark(QWidget *parent = nullptr);

    bool isSelected() const { return _selected; }
    void setSelected(bool selected);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;

private:
    bool _selected = false;
};
