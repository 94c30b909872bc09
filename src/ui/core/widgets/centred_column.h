#pragma once

#include <QMargins>
#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The page of a scrolling screen: one column centred in it, at most
// `maxWidth` wide, with `margins` around it. The caller fills `layout` (no
// margins, no spacing) and hands `page` to a scroll area; the page's own
// layout holds the margins, so a screen can change them as it resizes.
struct CentredColumn
{
    QWidget *page = nullptr;
    QWidget *column = nullptr;
    QVBoxLayout *layout = nullptr;
};
CentredColumn makeCentredColumn(int maxWidth, const QMargins &margins);

// The side margin of a full-width page (the library, the collection) at a
// window `width`, and setting it on a page of makeCentredColumn().
int pageSideMargin(int width);
void setPageSideMargins(QWidget *page, int margin);

// A frameless scroll area for a whole page: vertical scrolling only, the
// content resized to its width, the screen's background showing through.
QScrollArea *makePageScrollArea(QWidget *parent, const QString &objectName);
