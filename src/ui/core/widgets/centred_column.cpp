#include "ui/core/widgets/centred_column.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

CentredColumn makeCentredColumn(int maxWidth, const QMargins &margins)
{
    CentredColumn made;
    made.page = new QWidget;
    made.page->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(made.page);
    row->setContentsMargins(margins);
    row->addStretch(1);
    made.column = new QWidget(made.page);
    made.column->setMaximumWidth(maxWidth);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(100);
    made.column->setSizePolicy(policy);
    row->addWidget(made.column, 100);
    row->addStretch(1);
    made.layout = new QVBoxLayout(made.column);
    made.layout->setContentsMargins(0, 0, 0, 0);
    made.layout->setSpacing(0);
    return made;
}

namespace {

// Keeps a page's side margins in step with the width of the screen it fills.
// A vertical scroll bar takes its width from the right margin, so the frame
// stays where it is on a page that scrolls and on one that does not.
class SideMarginsFollower : public QObject
{
public:
    SideMarginsFollower(QWidget *screen, QWidget *page)
        : QObject(page)
        , _screen(screen)
        , _page(page)
    {
        screen->installEventFilter(this);
        page->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched);
        if (event->type() == QEvent::Resize) {
            follow();
        }
        return false;
    }

private:
    void follow()
    {
        const int side = pageSideMargin(_screen->width());
        const int scrollBar = std::clamp(_screen->width() - _page->width(), 0, side);
        QLayout *row = _page->layout();
        const QMargins current = row->contentsMargins();
        if (current.left() != side || current.right() != side - scrollBar) {
            row->setContentsMargins(side, current.top(), side - scrollBar, current.bottom());
        }
    }

    QWidget *_screen;
    QWidget *_page;
};

} // namespace

int pageSideMargin(int width)
{
    return width < 600 ? 16 : 24;
}

QScrollArea *makePageScrollArea(QWidget *parent, const QString &objectName)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

CentredColumn makeFramedColumn(QWidget *follow, int columnMaxWidth, int topMargin, int bottomMargin)
{
    const int side = pageSideMargin(follow->width() > 0 ? follow->width() : 1280);
    const CentredColumn frame = makeCentredColumn(frameMaxWidth, QMargins(side, topMargin, side, bottomMargin));
    frame.column->setObjectName(QStringLiteral("page-frame"));
    auto *start = new QHBoxLayout;
    start->setContentsMargins(0, 0, 0, 0);
    start->setSpacing(0);
    frame.layout->addLayout(start);

    CentredColumn made;
    made.page = frame.page;
    made.column = new QWidget(frame.column);
    made.column->setMaximumWidth(columnMaxWidth);
    made.column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    start->addWidget(made.column, 1);
    start->addStretch(0);
    made.layout = new QVBoxLayout(made.column);
    made.layout->setContentsMargins(0, 0, 0, 0);
    made.layout->setSpacing(0);
    new SideMarginsFollower(follow, made.page);
    return made;
}

PageScaffold makeFramedPageScaffold(QWidget *screen, const QString &scrollName, int columnMaxWidth, int topMargin,
                                    int bottomMargin)
{
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    PageScaffold made;
    made.scroll = makePageScrollArea(screen, scrollName);
    outer->addWidget(made.scroll);
    const CentredColumn framed = makeFramedColumn(screen, columnMaxWidth, topMargin, bottomMargin);
    made.page = framed.page;
    made.column = framed.column;
    made.layout = framed.layout;
    made.scroll->setWidget(made.page);
    return made;
}
