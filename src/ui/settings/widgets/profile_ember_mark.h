#pragma once

#include "ui/core/widgets/planner_marks.h"

// The profile card's mark: a rounded-square outline with a head and
// shoulders, a row of five slanted grate strokes below them and a small
// filled flame above the head, in the theme's colours.
class ProfileEmberMark : public ThemedMark
{
    Q_OBJECT
public:
    static constexpr int defaultSize = 52;

    explicit ProfileEmberMark(int size = defaultSize, QWidget *parent = nullptr);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};
