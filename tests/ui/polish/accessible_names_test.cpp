// Every control a person can reach from the keyboard on the main screens
// carries a name for assistive technology, in the language shown.

#include "whole_application.h"

#include "routing/route_paths.h"
#include "ui/core/widgets/segmented_button.h"

#include <QAccessible>
#include <QMainWindow>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The visible controls of `window` that take focus from Tab and give
// assistive technology no name; with `ownName`, also those that show their
// name only as a text and carry no accessible name of their own.
QStringList unnamedControls(QMainWindow *window, bool ownName)
{
    QStringList unnamed;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()) {
            continue;
        }
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        const bool named = face && !face->text(QAccessible::Name).trimmed().isEmpty() &&
                           (!ownName || !widget->accessibleName().trimmed().isEmpty());
        if (!named) {
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        }
    }
    return unnamed;
}

// The accessible name of the visible widget named `key`, or a null string.
QString nameOf(QMainWindow *window, const QString &key)
{
    for (QWidget *widget : window->findChildren<QWidget *>(key)) {
        if (widget->isVisible()) {
            return widget->accessibleName();
        }
    }
    return QString();
}

class AccessibleNames : public ::testing::Test
{
protected:
    void TearDown() override { app.shutDown(); }

    // Picks the interface language on the settings screen with the mouse:
    // the segment at `index` of its choice (system, Hungarian, English).
    void pickLanguage(int index)
    {
        ASSERT_TRUE(app.open(routes::settings));
        SegmentedButton *choice = nullptr;
        for (auto *candidate : app.window()->findChildren<SegmentedButton *>(QStringLiteral("settings-language-segmented"))) {
            if (candidate->isVisible()) {
                choice = candidate;
            }
        }
        ASSERT_TRUE(choice);
        QWidget *segment = choice->segment(index);
        ASSERT_TRUE(segment);
        QTest::mouseClick(segment, Qt::LeftButton, {}, segment->rect().center());
        ASSERT_TRUE(WholeApplication::settleUntil([&] { return choice->selectedIndex() == index; }));
    }

    WholeApplication app;
};

TEST_F(AccessibleNames, EveryVisibleControlOfTheMainScreensIsNamedInTheLanguageShown)
{
    ASSERT_TRUE(app.start());
    app.resize(QSize(1280, 860));
    QMainWindow *window = app.window();
    const QString recipePage = app.locations().last();

    const QStringList recipeActions{QStringLiteral("recipe-detail-start-cook"),
                                    QStringLiteral("recipe-detail-plan-timing"),
                                    QStringLiteral("recipe-detail-add-shopping")};
    QMap<QString, QString> english;
    for (const auto &[language, segment] : {std::pair("en", 2), std::pair("hu", 1)}) {
        SCOPED_TRACE(language);
        pickLanguage(segment);
        ASSERT_FALSE(HasFatalFailure());
        for (const QString &location : app.locations()) {
            SCOPED_TRACE(location.toStdString());
            ASSERT_TRUE(app.open(location));
            // The recipe page names each of its controls itself.
            const QStringList unnamed = unnamedControls(window, location == recipePage);
            EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral("\n")).toStdString();
        }
        // Its actions are named in the language shown.
        ASSERT_TRUE(app.open(recipePage));
        for (const QString &key : recipeActions) {
            const QString name = nameOf(window, key);
            EXPECT_FALSE(name.isEmpty()) << key.toStdString();
            if (english.contains(key)) {
                EXPECT_NE(name, english.value(key)) << key.toStdString() << " kept its English name";
            }
            english.insert(key, name);
        }
    }
}

} // namespace
