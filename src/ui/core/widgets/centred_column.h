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

// The frame of a scrolling screen: `screen` gets a layout without margins
// that holds a page scroll area named `scrollName`, whose content is a
// centred column of at most `maxWidth` with `margins` around it. The screen
// fills `layout`.
struct PageScaffold
{
    QScrollArea *scroll = nullptr;
    QWidget *page = nullptr;
    QWidget *column = nullptr;
    QVBoxLayout *layout = nullptr;
};
PageScaffold makePageScaffold(QWidget *screen, const QString &scrollName, int maxWidth, const QMargins &margins);

// The scaffold of a full-width screen (the library, the collection): a
// column at most 1200 wide, with the side margins of a 1280-wide window until
// the screen sets its own (setPageSideMargins on `page` as it resizes).
PageScaffold makeFullWidthPageScaffold(QWidget *screen, const QString &scrollName);
