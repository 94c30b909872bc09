#include "ui/core/widgets/centred_column.h"

#include "ui/core/themes/theme_manager.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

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

int pageSideMargin(int width)
{
    return width < 600 ? 16 : 28;
}

void setPageSideMargins(QWidget *page, int margin)
{
    QLayout *row = page->layout();
    const QMargins current = row->contentsMargins();
    if (current.left() != margin || current.right() != margin) {
        row->setContentsMargins(margin, current.top(), margin, current.bottom());
    }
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

PageScaffold makePageScaffold(QWidget *screen, const QString &scrollName, int maxWidth, const QMargins &margins)
{
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    PageScaffold made;
    made.scroll = makePageScrollArea(screen, scrollName);
    outer->addWidget(made.scroll);
    const CentredColumn centred = makeCentredColumn(maxWidth, margins);
    made.page = centred.page;
    made.column = centred.column;
    made.layout = centred.layout;
    made.scroll->setWidget(made.page);
    return made;
}

PageScaffold makeFullWidthPageScaffold(QWidget *screen, const QString &scrollName)
{
    constexpr int maxContentWidth = 1200;
    constexpr int bottomMargin = 40;
    const int side = pageSideMargin(1280);
    return makePageScaffold(screen, scrollName, maxContentWidth,
                            QMargins(side, appTheme().metrics.spaceXl, side, bottomMargin));
}
