#pragma once

#include <QMargins>
#include <QString>
#include <Qt>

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

// The frame every page of the application shares, so that a page's title and
// its column sit at the same place on every destination and sub-page: at most
// `frameMaxWidth` wide and centred, `pageSideMargin` from the sides and
// `pageTopMargin` from the top (a sub-page: below its app bar). A destination
// whose column is narrower keeps it at the start of the frame, in line with
// the other destinations beside the navigation; a sub-page, alone in the
// window, caps its frame at its column's width, so the column stands in the
// middle as the recipe page's does.
inline constexpr int frameMaxWidth = 900;
inline constexpr int pageTopMargin = 24;
// A page title beside its mark (the planner's 52 tile, 62 wide with its
// border) starts this far into the column on every page that has one.
inline constexpr int pageHeaderMarkWidth = 62;
inline constexpr int pageHeaderGap = 16;

// Where a column narrower than the shared frame stands.
enum class ColumnPlace { FrameStart, Centred };

// The side margin of a page at a screen `width`.
int pageSideMargin(int width);

// A frameless scroll area for a whole page: vertical scrolling only, the
// content resized to its width, the screen's background showing through.
QScrollArea *makePageScrollArea(QWidget *parent, const QString &objectName);

// Makes the view of `page`, a page's scroll area (any other scroll area is
// left alone), end `room` above the area's bottom, what a message standing
// there takes: what the view shows stays where it is, the end of the page
// scrolls up clear of the message. Less room is given back only as far as
// what shows stays where it is (a page scrolled to its end keeps the blank
// room until the person scrolls up); a hidden page gets it back at once.
void setPageBottomRoom(QScrollArea *page, int room);
// Gives a part held at `edge` (top or bottom) of the view of `page` (a page's
// scroll area) `room` there: the view begins below it or ends above it, so
// nothing of the page lies under the part. A message standing at the bottom
// takes at least that room. At the top the caller scrolls to keep what shows.
void setPageHeldRoom(QScrollArea *page, Qt::Edge edge, int room);

// The frame of a scrolling screen: `screen` gets a layout without margins
// that holds a page scroll area, whose content the screen fills through
// `layout`.
struct PageScaffold
{
    QScrollArea *scroll = nullptr;
    QWidget *page = nullptr;
    QWidget *column = nullptr;
    QVBoxLayout *layout = nullptr;
};
// The scaffold of a page in the shared frame (the widget named "page-frame"):
// its column, at most `columnMaxWidth` wide, at the frame's start or centred
// (`place`), with `topMargin` above and `bottomMargin` below. The side margins
// follow the width of `screen` by themselves.
PageScaffold makeFramedPageScaffold(QWidget *screen, const QString &scrollName, int columnMaxWidth,
                                    int topMargin = pageTopMargin, int bottomMargin = 40,
                                    ColumnPlace place = ColumnPlace::FrameStart);

// A framed page that is not the whole screen (a state of a screen, or a part
// laid out beside others): the centred frame with `column` at its start or
// centred (`place`), the side margins following `follow`'s width.
CentredColumn makeFramedColumn(QWidget *follow, int columnMaxWidth, int topMargin, int bottomMargin,
                               ColumnPlace place = ColumnPlace::FrameStart);
