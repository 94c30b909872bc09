// The grill event editor as a person uses it on the X server: grills saved in
// the settings while the planner stays open are offered; every choice leaves
// the form where it was, the chosen control under the pointer and with the
// focus; Tab walks the form from the top down and Return saves from any
// control.

#include "walk_support.h"
#include "x11_journey.h"

#include "app/pyrello_app.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/polish/whole_application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace hand = x11_input;

using GrillEventEditorOnX11 = X11Journey;

// Where the form is scrolled and where a control of it stands on the screen.
struct Standing
{
    int scroll = 0;
    QPoint onScreen;

    bool operator==(const Standing &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Standing &standing)
{
    return out << "scrolled " << standing.scroll << ", at " << standing.onScreen.x() << "," << standing.onScreen.y();
}

QScrollArea *editorScroll()
{
    QWidget *editor = hand::visible(QStringLiteral("grill-event-editor"));
    return editor ? editor->findChild<QScrollArea *>() : nullptr;
}

Standing standingOf(QWidget *control)
{
    return {editorScroll()->verticalScrollBar()->value(), control->mapToGlobal(QPoint())};
}

// Turns the wheel over the form until `control` shows whole in it, `clear`
// of its edges as a person brings a control into view to work with it.
void bringIntoView(QWidget *control, int clear = 64)
{
    QScrollArea *area = editorScroll();
    ASSERT_NE(area, nullptr);
    for (int notch = 0; notch < 40; ++notch) {
        const QRect shown(control->mapTo(area->viewport(), QPoint()), control->size());
        const QScrollBar *bar = area->verticalScrollBar();
        const bool topClear = shown.top() >= clear || (bar->value() == bar->minimum() && shown.top() >= 0);
        const bool bottomClear = shown.bottom() < area->viewport()->height() - clear
                                 || (bar->value() == bar->maximum() && shown.bottom() < area->viewport()->height());
        if (topClear && bottomClear) {
            hand::settle();
            return;
        }
        const int before = area->verticalScrollBar()->value();
        hand::wheel(area->viewport(), topClear ? 1 : -1);
        hand::runUntil([&] { return area->verticalScrollBar()->value() != before; }, 1'000);
    }
    FAIL() << control->objectName().toStdString() << " never showed whole in the form";
}

// A recipe's plan from its page, served at `time` tomorrow.
void planRecipes(X11Journey &journey, const QStringList &cards, const std::function<void(const QString &)> &plan)
{
    for (const QString &card : cards) {
        hand::click(card);
        plan(card);
        ASSERT_FALSE(journey.HasFatalFailure());
        hand::click(QStringLiteral("recipe-detail-back"));
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("recipe-detail-back")); }));
    }
}

TEST_F(GrillEventEditorOnX11, OffersTheGrillsSavedMeanwhileAndStaysInPlaceAroundEveryChoice)
{
    startOnScreen();
    const QString shots = QStringLiteral("grill-event-editor-");

    // Three recipes served together tomorrow at 18:00 and one at noon.
    const QStringList cards = firstRecipeCards(4);
    ASSERT_EQ(cards.size(), 4);
    const QDate tomorrow = QDate::currentDate().addDays(1);
    planRecipes(*this, cards.mid(0, 3), [&](const QString &) { planOpenRecipe(tomorrow, QTime(18, 0)); });
    planRecipes(*this, cards.mid(3), [&](const QString &) { planOpenRecipe(tomorrow, QTime(12, 0)); });
    ASSERT_FALSE(HasFatalFailure());
    QStringList recipes;
    for (const QString &card : cards) {
        recipes << card.mid(QStringLiteral("recipe-open-").size());
    }

    // The planner opens and reads its grills (none yet), then two grills are
    // saved in the settings while it stays open.
    pickDestination(QStringLiteral("Planner"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("grill-run-save-event")), nullptr);
    pickDestination(QStringLiteral("Settings"));
    saveGrill(QStringLiteral("Kettle"), 3);
    ASSERT_FALSE(HasFatalFailure());
    hand::click(QStringLiteral("grill-profile-new"));
    saveGrill(QStringLiteral("Smoker"), 2);
    ASSERT_FALSE(HasFatalFailure());
    const auto grillId = [&](const QString &name) {
        const QList<QStringList> rows =
            stored(QStringLiteral("SELECT grill_id FROM grill_profiles WHERE name = '%1'").arg(name));
        return rows.isEmpty() ? QString() : rows.front().front();
    };
    const QString kettle = grillId(QStringLiteral("Kettle"));
    const QString smoker = grillId(QStringLiteral("Smoker"));

    pickDestination(QStringLiteral("Planner"));
    clickToOpen(QStringLiteral("grill-run-save-event"), QStringLiteral("grill-event-editor"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("grill-event-grill-") + kettle), nullptr)
              << "the editor does not offer the grill saved while the planner stayed open";
    ASSERT_NE(hand::waitVisible(QStringLiteral("grill-event-grill-") + smoker), nullptr);
    ASSERT_NE(editorScroll(), nullptr);
    // The settings' message about the saved grill goes first: the editor
    // makes room for a message at the window's bottom while one shows.
    ASSERT_TRUE(hand::runUntil([&] { return !MessageBar::current(root().app()->window()); }));
    shot(shots + QStringLiteral("opened"));

    // Each kind of choice, made on a control shown whole in the form where
    // the person scrolled it: the form stays as it was, the control where it
    // was and under the pointer, and the focus on the control chosen.
    const auto chooseInPlace = [&](const char *what, const QString &key, const std::function<void(QWidget *)> &choose,
                                   const std::function<bool()> &done, const QString &focusKey = QString()) {
        SCOPED_TRACE(what);
        QWidget *control = hand::waitVisible(key);
        ASSERT_NE(control, nullptr) << key.toStdString();
        bringIntoView(control);
        ASSERT_FALSE(HasFatalFailure());
        const Standing before = standingOf(control);
        choose(control);
        ASSERT_TRUE(hand::runUntil(done)) << "the choice did not take";
        hand::settle();
        // The control shown under its name now, should the form have built it anew.
        control = hand::visible(key);
        ASSERT_NE(control, nullptr) << key.toStdString() << " went";
        EXPECT_EQ(standingOf(control), before) << "the form moved around " << key.toStdString();
        // A control chosen with the pointer is still under it.
        QWidget *underPointer = QApplication::widgetAt(hand::pointer());
        EXPECT_TRUE(!focusKey.isEmpty()
                    || (underPointer && (underPointer == control || control->isAncestorOf(underPointer))))
            << key.toStdString() << " is no longer under the pointer, "
            << (underPointer ? underPointer->metaObject()->className() : "nothing") << " is";
        QWidget *focused = QApplication::focusWidget();
        EXPECT_EQ(focused, hand::visible(focusKey.isEmpty() ? key : focusKey))
            << "the focus is on " << (focused ? focused->objectName().toStdString() : std::string("nothing"));
        shot(shots + QString::fromLatin1(what).replace(u' ', u'-'));
    };
    const auto isChecked = [](const QString &key) {
        auto *control = qobject_cast<ClickableWidget *>(hand::visible(key));
        return control && control->isChecked();
    };
    const auto click = [](QWidget *control) { hand::click(control); };
    const QString kettleKey = QStringLiteral("grill-event-grill-") + kettle;
    const QString firstRecipe = QStringLiteral("grill-event-recipe-") + recipes.at(0);

    chooseInPlace("grill pill", QStringLiteral("grill-event-grill-") + smoker, click, [&] {
                      return isChecked(QStringLiteral("grill-event-grill-") + smoker);
                  });
    if (!isChecked(kettleKey)) {
        chooseInPlace("another grill pill", kettleKey, click, [&] { return isChecked(kettleKey); });
    }
    chooseInPlace("zone count", kettleKey + QStringLiteral("-zones-1"), click, [&] {
                                    return isChecked(kettleKey + QStringLiteral("-zones-1"));
                                });
    chooseInPlace("zone count again", kettleKey + QStringLiteral("-zones-2"), click, [&] {
                                          return isChecked(kettleKey + QStringLiteral("-zones-2"));
                                      });
    chooseInPlace("recipe grill", firstRecipe + QStringLiteral("-grill-") + kettle, click, [&] {
                                      return hand::visible(firstRecipe + QStringLiteral("-zone-1"));
                                  });
    chooseInPlace("zone pill", firstRecipe + QStringLiteral("-zone-1"), click, [&] {
                                   return isChecked(firstRecipe + QStringLiteral("-zone-1"));
                               });
    chooseInPlace(
        "chip moved with the arrow keys",
        firstRecipe
            + QStringLiteral("-zone-1"), [](QWidget *) { hand::key(Qt::Key_Right); },
                             [&] { return isChecked(firstRecipe + QStringLiteral("-zone-2")); },
                             firstRecipe + QStringLiteral("-zone-2"));
    chooseInPlace("recipe checkbox", QStringLiteral("grill-event-member-") + recipes.at(3), click, [&] {
                      return isChecked(QStringLiteral("grill-event-member-") + recipes.at(3));
                  });
    {
        // The time picker, closed with a new time: the form as it was, the
        // focus back on the time. The form comes up from below to show the
        // time whole, so it stays scrolled and a jump to its top would show.
        SCOPED_TRACE("time picker closed");
        auto *time = hand::waitVisible<QPushButton>(QStringLiteral("grill-event-time"));
        ASSERT_NE(time, nullptr);
        bringIntoView(time, 0);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(editorScroll()->verticalScrollBar()->value(), 0);
        const Standing before = standingOf(time);
        hand::click(time);
        ASSERT_NE(hand::waitVisible(QStringLiteral("planner-time-picker-edit")), nullptr);
        hand::type(QStringLiteral("1930"));
        hand::key(Qt::Key_Return);
        ASSERT_TRUE(hand::runUntil([&] { return time->text().endsWith(QStringLiteral("19:30")); }));
        hand::settle();
        EXPECT_EQ(standingOf(time), before);
        EXPECT_EQ(QApplication::focusWidget(), time);
        shot(shots + QStringLiteral("time-picker-closed"));
    }

    {
        // In a small window, a grill chosen from the keyboard while its pill
        // is out of view, again and again: the form keeps no blank room
        // that grows.
        SCOPED_TRACE("choices out of view");
        QMainWindow *window = root().app()->window();
        window->resize(700, 560);
        ASSERT_TRUE(hand::runUntil([&] { return window->width() == 700 && window->height() == 560; }));
        hand::settle();
        const QString smokerKey = QStringLiteral("grill-event-grill-") + smoker;
        QWidget *pill = hand::waitVisible(smokerKey);
        ASSERT_NE(pill, nullptr);
        bringIntoView(pill);
        ASSERT_FALSE(HasFatalFailure());
        hand::click(pill); // the focus on it
        ASSERT_TRUE(hand::runUntil([&] { return !isChecked(smokerKey); }));
        QScrollBar *bar = editorScroll()->verticalScrollBar();
        QList<int> heights;
        for (int round = 0; round < 3; ++round) {
            hand::key(Qt::Key_Space);
            ASSERT_TRUE(hand::runUntil([&] { return isChecked(smokerKey); }));
            hand::settle();
            for (int notch = 0; notch < 60 && bar->value() < bar->maximum(); ++notch) {
                hand::wheel(editorScroll()->viewport(), 3);
                hand::settle();
            }
            hand::key(Qt::Key_Space);
            ASSERT_TRUE(hand::runUntil([&] { return !isChecked(smokerKey); }));
            hand::settle();
            heights << editorScroll()->widget()->height();
        }
        EXPECT_EQ(heights.first(), heights.last()) << "the form grew round by round";
        hand::key(Qt::Key_Space);
        ASSERT_TRUE(hand::runUntil([&] { return isChecked(smokerKey); }));
        window->resize(1280, 800);
        ASSERT_TRUE(hand::runUntil([&] { return window->width() == 1280; }));
        hand::settle();
    }

    // Tab from the name walks the form from the top down, Cancel and Save last.
    hand::click(QStringLiteral("grill-event-name"));
    QWidget *name = hand::visible(QStringLiteral("grill-event-name"));
    ASSERT_TRUE(hand::runUntil([&] { return name->hasFocus(); }));
    QWidget *form = editorScroll()->widget();
    QList<QWidget *> walked{name};
    for (int step = 0; step < 80; ++step) {
        QWidget *from = QApplication::focusWidget();
        hand::key(Qt::Key_Tab);
        ASSERT_TRUE(hand::runUntil([&] { return QApplication::focusWidget() != from; })) << "Tab moved nowhere";
        if (QApplication::focusWidget() == name) {
            break;
        }
        walked << QApplication::focusWidget();
    }
    ASSERT_GE(walked.size(), 4);
    EXPECT_EQ(walked.at(walked.size() - 2)->objectName().toStdString(), "grill-event-cancel");
    EXPECT_EQ(walked.last()->objectName().toStdString(), "grill-event-create-confirm");
    for (qsizetype i = 1; i < walked.size(); ++i) {
        const QPoint a = walked.at(i - 1)->mapTo(form, QPoint());
        const QPoint b = walked.at(i)->mapTo(form, QPoint());
        EXPECT_TRUE(b.y() > a.y() || (b.y() == a.y() && b.x() > a.x()))
            << walked.at(i)->objectName().toStdString() << " at " << b.x() << "," << b.y() << " follows "
            << walked.at(i - 1)->objectName().toStdString() << " at " << a.x() << "," << a.y();
    }
    for (const QString &recipe : recipes) {
        EXPECT_TRUE(walked.contains(hand::visible(QStringLiteral("grill-event-member-") + recipe)))
                    << "Tab never reached the recipe " << recipe.toStdString();
    }

    // Return on a recipe's check box saves the event as it stands.
    QWidget *member = hand::visible(QStringLiteral("grill-event-member-") + recipes.at(1));
    ASSERT_NE(member, nullptr);
    while (QApplication::focusWidget() != member && walked.contains(QApplication::focusWidget())) {
        QWidget *from = QApplication::focusWidget();
        hand::key(Qt::Key_Tab);
        ASSERT_TRUE(hand::runUntil([&] { return QApplication::focusWidget() != from; }));
    }
    ASSERT_EQ(QApplication::focusWidget(), member);
    hand::key(Qt::Key_Return);
    EXPECT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("grill-event-editor")); }))
        << "Return on a check box did not save";
    ASSERT_TRUE(hand::runUntil(
        [&] { return stored(QStringLiteral("SELECT 1 FROM grill_events WHERE deleted_at_utc IS NULL")).size() == 1; }));
    EXPECT_EQ(stored(QStringLiteral("SELECT 1 FROM grill_event_items")).size(), 4) << "every ticked recipe is in it";
    EXPECT_EQ(stored(QStringLiteral("SELECT 1 FROM grill_event_grills")).size(), 2);
}

// In Hungarian at the narrow width, where the form's error takes two lines,
// a zone's target too low for the grill, saved with the pointer: the error
// shows and Save stays where it was, under the pointer, with Cancel beside it.
TEST_F(GrillEventEditorOnX11, AnErrorOnSavingLeavesSaveUnderThePointer)
{
    LaunchOptions options;
    options.language.emplace(QStringLiteral("hu"));
    startOnScreen(options);
    ASSERT_TRUE(keepSomeOfEverything(root()).has_value());
    QMainWindow *window = root().app()->window();
    window->resize(700, window->height());
    ASSERT_TRUE(hand::runUntil([&] { return window->width() == 700; }));

    // A grill with two zones, saved in the settings.
    walk::go(window, 4);
    ASSERT_FALSE(HasFatalFailure());
    saveGrill(QStringLiteral("Kettle"), 2);
    ASSERT_FALSE(HasFatalFailure());
    const QString grill = QStringLiteral("grill-event-grill-") + stored(QStringLiteral("SELECT grill_id FROM grill_profiles")).front().front();

    // The kept event's editor, the grill chosen with two zones.
    walk::go(window, 1);
    ASSERT_FALSE(HasFatalFailure());
    clickToOpen(QStringLiteral("grill-event-edit-"), QStringLiteral("grill-event-editor"), true);
    ASSERT_TRUE(hand::runUntil([&] { return !MessageBar::current(window); }));
    QWidget *chip = hand::waitVisible(grill);
    ASSERT_NE(chip, nullptr);
    bringIntoView(chip);
    ASSERT_FALSE(HasFatalFailure());
    hand::click(chip);
    QWidget *two = hand::waitVisible(grill + QStringLiteral("-zones-2"));
    ASSERT_NE(two, nullptr);
    if (auto *choice = qobject_cast<ClickableWidget *>(two); choice && !choice->isChecked()) {
        bringIntoView(two);
        ASSERT_FALSE(HasFatalFailure());
        hand::click(two);
    }
    QWidget *target = hand::waitVisible(grill + QStringLiteral("-zone-1-temperature"));
    ASSERT_NE(target, nullptr);
    bringIntoView(target);
    ASSERT_FALSE(HasFatalFailure());
    hand::typeInto(target->objectName(), QStringLiteral("39"));

    QWidget *save = hand::visible(QStringLiteral("grill-event-edit-confirm"));
    QWidget *cancel = hand::visible(QStringLiteral("grill-event-cancel"));
    ASSERT_TRUE(save && cancel);
    bringIntoView(save, 0);
    ASSERT_FALSE(HasFatalFailure());
    const QPoint saveAt = save->mapToGlobal(QPoint());
    const QPoint cancelAt = cancel->mapToGlobal(QPoint());
    hand::click(save);
    auto *error = hand::waitVisible<QLabel>(QStringLiteral("grill-event-error"));
    ASSERT_NE(error, nullptr) << "no error for a target of 39";
    hand::settle();
    shot(QStringLiteral("grill-event-editor-error"));
    EXPECT_EQ(save->mapToGlobal(QPoint()), saveAt) << "Save moved as the error came";
    EXPECT_EQ(cancel->mapToGlobal(QPoint()), cancelAt) << "Cancel moved as the error came";
    QWidget *underPointer = QApplication::widgetAt(hand::pointer());
    EXPECT_TRUE(underPointer && (underPointer == save || save->isAncestorOf(underPointer)))
        << "the pointer rests on " << (underPointer ? walk::describeStop(underPointer).toStdString() : "nothing");
    const QRect view(editorScroll()->viewport()->mapToGlobal(QPoint()), editorScroll()->viewport()->size());
    EXPECT_TRUE(view.contains(QRect(error->mapToGlobal(QPoint()), error->size()))) << "the error does not show whole";
}

} // namespace
