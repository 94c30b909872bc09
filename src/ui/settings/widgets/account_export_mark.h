#pragma once

#include "ui/core/widgets/planner_marks.h"

// The account export's mark: an open book whose pages are stroked in the
// primary colour over a translucent surface fill, a spine line, a row of
// short slanted grill bars across the pages and a small flame in the
// tertiary colour at the centre.
class AccountExportMark : public ThemedMark
{
    Q_OBJECT
public:
    static constexpr int defaultSize = 54;

    explicit AccountExportMark(int size = defaultSize, QWidget *parent = nullptr);

protected:
    QList<QColor> currentColors() const override;
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};
