// Every page's frame, column and title sit at the same place across the
// destinations and the planner's sub-pages, so switching tabs moves nothing.

#include "whole_application.h"

#include "routing/route_paths.h"

#include <QLabel>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace {

struct PagePlace
{
    QRect frame;  // the shared page frame, in window coordinates
    QRect column; // the page's own column inside it
    std::optional<QRect> title;
};

QRect inWindow(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The frame of the page on screen: the shell keeps the other destinations'
// screens, hidden.
const QWidget *shownFrame(const QWidget *window)
{
    for (const QWidget *frame : window->findChildren<QWidget *>(QStringLiteral("page-frame"))) {
        if (frame->isVisible() && !frame->visibleRegion().isEmpty()) {
            return frame;
        }
    }
    return nullptr;
}

std::optional<PagePlace> placeOf(const QWidget *window, const QString &titleName)
{
    const QWidget *frame = shownFrame(window);
    if (!frame) {
        return std::nullopt;
    }
    const auto columns = frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    if (columns.size() != 1) {
        return std::nullopt;
    }
    PagePlace place{inWindow(frame, window), inWindow(columns.first(), window), std::nullopt};
    if (!titleName.isEmpty()) {
        for (const QLabel *title : frame->findChildren<QLabel *>(titleName)) {
            if (title->isVisible()) {
                place.title = inWindow(title, window);
            }
        }
    }
    return place;
}

TEST(PageAlignment, TitlesAndColumnsSitAtTheSamePlaceOnEveryDestinationAndSubPage)
{
    WholeApplication app;
    ASSERT_TRUE(app.start());

    // The destinations and the sub-pages, with the label each shows as its title.
    const std::map<QString, QString> titles{
        {routes::discover, QString()}, // its hero leads the page
        {routes::planner, QStringLiteral("planner-title")},
        {routes::cook, QString()}, // the cook's picture leads the page
        {routes::collection, QStringLiteral("collection-title")},
        {routes::settings, QStringLiteral("settings-title")},
        {routes::shoppingList, QStringLiteral("shopping-list-title")},
        {app.cookLogLocation(), QString()},
        {app.eventLocation(), QString()},
    };
    const QStringList tabs = routes::branches();
    constexpr int settingsColumn = 760;
    constexpr int listColumn = 820; // the shopping list and the event timeline

    for (const int width : {1280, 700}) {
        app.resize(QSize(width, 800));
        std::map<QString, PagePlace> places;
        for (const auto &[location, title] : titles) {
            SCOPED_TRACE((location + QLatin1Char(' ') + QString::number(width)).toStdString());
            ASSERT_TRUE(app.open(location));
            const std::optional<PagePlace> place = placeOf(app.window(), title);
            ASSERT_TRUE(place.has_value()) << "no page frame on screen";
            if (!title.isEmpty()) {
                ASSERT_TRUE(place->title.has_value()) << "no title " << title.toStdString();
            }
            places[location] = *place;
        }

        // The destinations share one frame beside the navigation, each
        // column at its start. The sub-pages lie above the shell (no rail
        // beside them): each column stands in the middle of the window, a
        // scroll bar inside its right margin.
        const PagePlace &discover = places.at(routes::discover);
        for (const auto &[location, place] : places) {
            SCOPED_TRACE((location + QLatin1Char(' ') + QString::number(width)).toStdString());
            EXPECT_EQ(place.column.left(), place.frame.left()); // at the frame's start
            if (tabs.contains(location)) {
                EXPECT_EQ(place.frame.left(), discover.frame.left());
                EXPECT_EQ(place.frame.width(), discover.frame.width());
                EXPECT_EQ(place.frame.top(), discover.frame.top()); // a sub-page starts under its app bar
            } else {
                const int left = place.column.left();
                const int right = app.window()->width() - place.column.left() - place.column.width();
                EXPECT_LE(std::abs(left - right), 1) << "margins " << left << " and " << right;
            }
            const int capped = location == routes::settings       ? settingsColumn
                               : location == routes::shoppingList || location == app.eventLocation() ? listColumn
                                                                  : discover.frame.width();
            EXPECT_EQ(place.column.width(), std::min(capped, discover.frame.width()));
        }

        // Titles: the settings title leads its column at its top-left corner;
        // those beside a mark start equally far into their columns, and the
        // destinations' titles at the same height.
        const QRect settingsTitle = *places.at(routes::settings).title;
        EXPECT_EQ(settingsTitle.topLeft(), places.at(routes::settings).column.topLeft());
        const auto indent = [&places](const QString &location) {
            return places.at(location).title->left() - places.at(location).column.left();
        };
        EXPECT_EQ(indent(routes::collection), indent(routes::planner));
        EXPECT_EQ(indent(routes::shoppingList), indent(routes::planner));
        EXPECT_EQ(places.at(routes::planner).title->top(), settingsTitle.top());
        EXPECT_EQ(places.at(routes::collection).title->top(), settingsTitle.top());
    }
    app.shutDown();
}

} // namespace
