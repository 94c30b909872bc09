// The pointer walk: on the X server, in both languages at a wide and a narrow
// window, the controls of every screen and surface that change something in
// place are used by input (chips, switches, check rows, a zone count, typing
// into a field, choosing a date, adding and removing a list item or a cook's
// timer, a message coming and going, a cook's signal coming due under the
// pointer, a first manual reading, a form's errors). After each use the
// control stands where it stood and under the pointer, nothing outside it and
// the content it changes that showed has moved, and no control that shows
// whole in its view has anything drawn over it. Every button that removes
// something is double-clicked, as a person who clicks twice out of habit:
// one thing goes, and the second click presses nothing that took its place.

#include "walk_support.h"
#include "x11_journey.h"

#include "app/pyrello_app.h"
#include "core/clock.h"
#include "ui/cook/widgets/sticky_pane.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/press_guard.h"
#include "ui/core/widgets/segmented_button.h"
#include "ui/polish/whole_application.h"
#include "ui/settings/widgets/adaptive_single_choice.h"

#include "support/window_driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <utility>

namespace pointer_walk {

namespace hand = x11_input;
using namespace walk;

// Tooltips are windows of their own that would stand under the pointer.
class NoTooltips final : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::ToolTip; }
};

// One use of a control: what it is, how to find it (its name, or the start
// of it), the input that uses it, when that has taken (`done`, or else
// `state` read otherwise than before the use), and the parts of the window
// whose content the use changes (named; a scroll area stands for what it
// scrolls). A control that goes with its use (a close or remove button) is
// not looked for afterwards; one used through a dialog or the keyboard is
// not under the pointer then, only where it stood. A use that grows its
// page above the control (`growsAbove`) may scroll the page so the control
// stays where it stood: what lies above the control in its page goes up
// then, all of it together, and the control still stands at the place it
// was pressed, with nothing over it.
struct Use
{
    const char *what;
    QString key;
    bool prefix = false;
    std::function<void(QWidget *)> input;
    std::function<bool()> done = nullptr;
    QStringList changes = {};
    bool pointed = true;
    std::function<QString()> state = nullptr;
    bool growsAbove = false;
};

// Whether the visible control named `key` shows checked ("checked" or "not
// checked", or "gone").
std::function<QString()> checkOf(const QString &key)
{
    return [key] {
        QWidget *control = x11_input::visible(key);
        bool checked = false;
        if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            checked = button->isChecked();
        } else if (auto *clickable = qobject_cast<ClickableWidget *>(control)) {
            checked = clickable->isChecked();
        } else {
            return QStringLiteral("gone");
        }
        return checked ? QStringLiteral("checked") : QStringLiteral("not checked");
    };
}

// The name the visible control named `key` gives itself.
std::function<QString()> nameOf(const QString &key)
{
    return [key] {
        QWidget *control = x11_input::visible(key);
        return control ? control->accessibleName() : QString();
    };
}

// Whether the visible field named `key` holds `text`.
std::function<bool()> holding(const QString &key, const QString &text)
{
    return [key, text] {
        auto *field = qobject_cast<QLineEdit *>(x11_input::visible(key));
        return field && field->text() == text;
    };
}

// Whether `widget` is, or lies in, one of `parts`.
bool within(const QWidget *widget, const QList<QPointer<QWidget>> &parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](const QPointer<QWidget> &part) {
        return part && (part == widget || part->isAncestorOf(widget));
    });
}

bool isMessage(const QWidget *widget)
{
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (qobject_cast<const MessageBar *>(up)) {
            return true;
        }
    }
    return false;
}

// A control a person presses or types into.
bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const ClickableWidget *>(widget)
           || qobject_cast<const QLineEdit *>(widget);
}

// The scroll area whose page holds `widget`, if any.
QScrollArea *pageOf(const QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (area && area->widget() && area->widget()->isAncestorOf(widget)) {
            return area;
        }
    }
    return nullptr;
}

// The open surface `widget` lies in, if any.
const QWidget *surfaceOf(const QWidget *widget)
{
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (up->objectName() == QLatin1String("modal-panel")) {
            return up;
        }
    }
    return nullptr;
}

class PointerWalkOnX11 : public WalkJourney
{
protected:
    void SetUp() override
    {
        X11Journey::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        qApp->installEventFilter(&_noTooltips);
        // A control that came by itself takes no press for a moment; the
        // moment passes as the person looks at each control before using it.
        press_guard::setClock([this] { return _pressClock; });
        startWalk();
    }

    void TearDown() override
    {
        qApp->removeEventFilter(&_noTooltips);
        press_guard::setClock({});
        X11Journey::TearDown();
    }

    // Picks the shell's destination at `index` (see walk::go()).
    void go(int index) { walk::go(_window, index); }

    // Turns the wheel over `control`'s page until it shows whole in its view,
    // clear of anything over the view.
    static void bringIntoView(QWidget *control)
    {
        QScrollArea *page = pageOf(control);
        if (!page) {
            return;
        }
        const auto shownWhole = [&] {
            return page->viewport()->rect().contains(QRect(control->mapTo(page->viewport(), QPoint()), control->size()))
                   && hand::reachable(control);
        };
        for (int turn = 0; turn < 40 && !shownWhole(); ++turn) {
            const int before = page->verticalScrollBar()->value();
            const int middle = control->mapTo(page->viewport(), control->rect().center()).y();
            hand::wheel(page->viewport(), middle > page->viewport()->height() / 2 ? 1 : -1);
            hand::runUntil([&] { return page->verticalScrollBar()->value() != before; }, 1000);
        }
        hand::settle();
    }

    // Where every named widget of the window stands, but for those in
    // `changing` and the message.
    QHash<QWidget *, Place> placesOutside(const QList<QPointer<QWidget>> &changing) const
    {
        QHash<QWidget *, Place> places;
        for (QWidget *widget : _window->findChildren<QWidget *>()) {
            if (widget->isVisible() && !widget->objectName().isEmpty()
                && !widget->objectName().startsWith(QLatin1String("qt_")) && !within(widget, changing)
                && !isMessage(widget)) {
                places.insert(widget, placeOf(widget));
            }
        }
        return places;
    }

    // Uses each control in turn and checks the window after each.
    void useEach(const std::vector<Use> &uses)
    {
        for (const Use &use : uses) {
            SCOPED_TRACE(use.what);
            QWidget *control = hand::waitVisible(use.key, use.prefix);
            ASSERT_NE(control, nullptr) << use.key.toStdString();
            bringIntoView(control);
            const QString name = control->objectName();
            QList<QPointer<QWidget>> changing{control};
            for (const QString &key : use.changes) {
                if (QWidget *part = hand::visible(key)) {
                    auto *area = qobject_cast<QScrollArea *>(part);
                    changing << (area && area->widget() ? area->widget() : part);
                }
            }
            const QRect stood = placeOf(control).rect;
            const QPoint pressedAt = control->mapToGlobal(control->rect().center());
            const QPointer<const QWidget> surface = surfaceOf(control);
            // The page that may scroll with a use that grows it above the
            // control.
            QScrollArea *page = use.growsAbove ? pageOf(control) : nullptr;
            const QPointer<QWidget> pageContent = page ? page->widget() : nullptr;
            const QHash<QWidget *, Place> before = placesOutside(changing);
            QList<QPointer<QWidget>> watched;
            for (auto it = before.begin(); it != before.end(); ++it) {
                watched << it.key();
            }

            QSet<const QWidget *> holders;
            for (const QWidget *up = control->parentWidget(); up; up = up->parentWidget()) {
                holders.insert(up);
            }
            ASSERT_TRUE(use.done || use.state) << "no way to tell that the use took";
            const QString stateBefore = use.state ? use.state() : QString();
            _pressClock += std::chrono::seconds(1);
            use.input(control);
            ASSERT_FALSE(HasFatalFailure());
            const std::function<bool()> taken = use.done ? use.done : [&] { return use.state() != stateBefore; };
            ASSERT_TRUE(hand::runUntil(taken))
                << "the use did not take" << (use.state ? ": it still shows " + stateBefore.toStdString() : "");
            hand::settle();

            // The control where it stood and under the pointer.
            if (QWidget *after = hand::visible(name)) {
                EXPECT_EQ(placeOf(after).rect.topLeft(), stood.topLeft()) << name.toStdString() << " moved";
                QWidget *under = QApplication::widgetAt(hand::pointer());
                EXPECT_TRUE(!use.pointed || (under && (under == after || after->isAncestorOf(under))))
                    << name.toStdString() << " is no longer under the pointer, "
                    << (under ? describeStop(under).toStdString() : std::string("nothing")) << " is";
                if (use.growsAbove) {
                    QWidget *there = QApplication::widgetAt(pressedAt);
                    EXPECT_TRUE(there && (there == after || after->isAncestorOf(there)))
                        << name.toStdString() << " no longer stands where it was pressed, "
                        << (there ? describeStop(there).toStdString() : std::string("nothing")) << " does";
                    EXPECT_TRUE(hand::reachable(after)) << name.toStdString() << " is covered";
                }
            } else {
                EXPECT_FALSE(use.growsAbove) << name.toStdString() << " went";
            }
            // What stood above the control in its page, when the use grows
            // the page there, goes up with the page as one: as far as what
            // stood nearest above the control. A part held at the view's edge
            // leaves only empty room in its place, which is not seen moving.
            const auto outside = [&](QWidget *widget) {
                return widget && widget->isVisible() && !within(widget, changing) && !holders.contains(widget);
            };
            const auto aboveInPage = [&](QWidget *widget) {
                return pageContent && pageContent->isAncestorOf(widget)
                       && before.value(widget).rect.top() < stood.top();
            };
            QSet<const QWidget *> heldPlaces;
            for (const StickyPane *pane : _window->findChildren<StickyPane *>()) {
                heldPlaces.insert(pane->placeholder());
            }
            int lift = 0;
            int nearest = std::numeric_limits<int>::min();
            for (const QPointer<QWidget> &widget : std::as_const(watched)) {
                const Place was = before.value(widget);
                if (outside(widget) && aboveInPage(widget) && !heldPlaces.contains(widget) && !was.shown.isEmpty()
                    && was.rect.bottom() > nearest) {
                    nearest = was.rect.bottom();
                    lift = placeOf(widget).rect.top() - was.rect.top();
                }
            }
            EXPECT_LE(lift, 0) << "what stood above " << name.toStdString() << " went down";
            // Nothing else moved.
            int reported = 0;
            for (const QPointer<QWidget> &widget : std::as_const(watched)) {
                // What holds the control is not outside it.
                if (!outside(widget) || reported >= 5 || (aboveInPage(widget) && heldPlaces.contains(widget))) {
                    continue;
                }
                // Growing or shrinking where it stands is no move; what did
                // not show before (scrolled out of the view, or under a part
                // the use took away) is not seen moving.
                const QRect now = placeOf(widget).rect;
                const QRect was = before.value(widget).rect;
                const bool seen = !before.value(widget).shown.isEmpty();
                const QPoint expected = was.topLeft() + QPoint(0, aboveInPage(widget) ? lift : 0);
                if (seen && now.topLeft() != expected) {
                    ++reported;
                    ADD_FAILURE() << describeStop(widget).toStdString() << " moved from (" << was.x() << ", " << was.y()
                                  << ") to (" << now.x() << ", " << now.y() << ")"
                                  << (expected != was.topLeft()
                                          ? ", not with what stood above the control, by " + std::to_string(lift)
                                          : std::string());
                }
            }
            expectNothingCovered(surface);
        }
    }

    // Every control of the region a use took place in (`surface`, or the
    // page and the navigation when null) that shows whole in its view is
    // reachable.
    void expectNothingCovered(const QWidget *surface) const
    {
        for (QWidget *widget : _window->findChildren<QWidget *>()) {
            if (!widget->isVisible() || !widget->isEnabled() || widget->objectName().isEmpty() || !isControl(widget)
                || widget->testAttribute(Qt::WA_TransparentForMouseEvents) || surfaceOf(widget) != surface
                || isMessage(widget)) {
                continue;
            }
            const Place place = placeOf(widget);
            if (place.rect.isEmpty() || place.shown != place.rect) {
                continue;
            }
            EXPECT_TRUE(hand::reachable(widget)) << describeStop(widget).toStdString() << " is covered";
        }
    }

    // The names of the parts that follow the visible `key` in its column (of
    // those without a name, their named parts).
    static QStringList partsAfter(const QString &key)
    {
        QStringList names;
        QWidget *part = hand::waitVisible(key);
        QLayout *column = part && part->parentWidget() ? part->parentWidget()->layout() : nullptr;
        for (int i = column ? column->indexOf(part) + 1 : 0; column && i < column->count(); ++i) {
            QWidget *next = column->itemAt(i)->widget();
            if (next && !next->objectName().isEmpty()) {
                names << next->objectName();
                // A part held at the edge of the view goes with its place.
                for (const StickyPane *pane : next->window()->findChildren<StickyPane *>()) {
                    if (pane->placeholder() == next && pane->content()) {
                        names << pane->content()->objectName();
                    }
                }
            } else if (next) {
                for (const QWidget *named : next->findChildren<QWidget *>()) {
                    if (!named->objectName().isEmpty()) {
                        names << named->objectName();
                    }
                }
            }
        }
        return names;
    }

    // The names of the timers' visible Remove buttons.
    QStringList timerRemoves() const
    {
        QStringList names;
        for (const QWidget *widget : _window->findChildren<QWidget *>()) {
            if (widget->isVisible() && widget->objectName().startsWith(QLatin1String("cook-remove-timer-"))) {
                names << widget->objectName();
            }
        }
        return names;
    }

    static QWidget *firstVisible(const QString &prefix, const QString &unless = QString())
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            for (QWidget *widget : window->findChildren<QWidget *>()) {
                if (widget->isVisible() && widget->objectName().startsWith(prefix)
                    && (unless.isEmpty() || widget->objectName() != unless)) {
                    return widget;
                }
            }
        }
        return nullptr;
    }

    NoTooltips _noTooltips;
    std::chrono::milliseconds _pressClock{0};
};

enum Destination { Discover, Planner, Cook, Collection, Settings };

const auto click = [](QWidget *control) { hand::click(control); };

// Clicks the field, selects what it holds and types `text`.
std::function<void(QWidget *)> typing(const QString &text)
{
    return [text](QWidget *field) {
        hand::click(field);
        hand::key(Qt::Key_A, Qt::ControlModifier);
        hand::type(text);
    };
}

// Opens the dialog named `dialog` with a click on the control, types each
// text into its field (a field's name and what it gets) and clicks
// `confirm`.
std::function<void(QWidget *)> throughDialog(const QString &dialog, const QList<std::pair<QString, QString>> &fields,
                                             const QString &confirm)
{
    return [=](QWidget *opener) {
        hand::click(opener);
        ASSERT_NE(hand::waitVisible(dialog), nullptr);
        for (const auto &[field, text] : fields) {
            hand::typeInto(field, text);
        }
        hand::click(confirm);
    };
}

// Double-clicks a button that removes one of the rows whose remove buttons
// are named with `prefix`: one row goes, and the second click presses
// nothing that took the place of the first (another row's remove button, a
// button that opens a surface).
std::function<void(QWidget *)> removingWithADoubleClick(const QString &prefix)
{
    return [prefix](QWidget *remove) {
        const int rows = X11Journey::visibleCount(prefix);
        hand::doubleClick(remove);
        ASSERT_TRUE(hand::runUntil([&] { return X11Journey::visibleCount(prefix) < rows; })) << "nothing was removed";
        hand::settle();
        EXPECT_EQ(X11Journey::visibleCount(prefix), rows - 1) << "the second click of the double click removed another";
        const QWidget *opened = hand::visible(QStringLiteral("modal-panel"));
        QString surface;
        for (const QWidget *part : opened ? opened->findChildren<QWidget *>() : QList<QWidget *>()) {
            if (surface.isEmpty() && part->isVisible() && !part->objectName().isEmpty()) {
                surface = part->objectName();
            }
        }
        EXPECT_EQ(opened, nullptr) << "the second click of the double click opened " << surface.toStdString();
    };
}

TEST_P(PointerWalkOnX11, EveryScreen)
{
    const QStringList results{QStringLiteral("library-recipe-grid"), QStringLiteral("library-result-count"),
                              QStringLiteral("library-empty-results"), QStringLiteral("clear-recipe-search")};
    go(Discover);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Use> library;
    if (QWidget *chip = firstVisible(QStringLiteral("category-chip-"), QStringLiteral("category-chip-all"))) {
        library.push_back({"a category chip", chip->objectName(), false, click, nullptr, results, true,
                           checkOf(chip->objectName())});
        library.push_back({"every category again", QStringLiteral("category-chip-all"), false, click, nullptr, results,
                           true, checkOf(QStringLiteral("category-chip-all"))});
    }
    library.push_back({"typing a search", QStringLiteral("recipe-search-field"), false, typing(QStringLiteral("zz")),
                       [] { return hand::visible(QStringLiteral("clear-recipe-search")) != nullptr; }, results});
    library.push_back({"clearing the search", QStringLiteral("clear-recipe-search"), false, click,
                       [] { return !hand::visible(QStringLiteral("clear-recipe-search")); }, results});
    useEach(library);
    ASSERT_FALSE(HasFatalFailure());

    // A recipe's page: its favorite button brings the message and takes it
    // away; the message's close button takes it away.
    hand::click(QStringLiteral("recipe-open-"), true);
    hand::settle();
    const QString favorite = QStringLiteral("recipe-detail-favorite");
    useEach({{"the favorite button", favorite, false, click, nullptr, {}, true, nameOf(favorite)},
             {"the favorite button again", favorite, false, click, nullptr, {}, true, nameOf(favorite)}});
    ASSERT_FALSE(HasFatalFailure());
    // The message of the last change shows once its change is kept.
    hand::settle();
    if (!hand::visible(QStringLiteral("message-bar-close"))) {
        useEach({{"the favorite button once more", favorite, false, click, nullptr, {}, true, nameOf(favorite)}});
    }
    useEach({{"the message's close button", QStringLiteral("message-bar-close"), false, click,
              [] { return !hand::visible(QStringLiteral("message-bar")); }}});
    ASSERT_FALSE(HasFatalFailure());

    // The shopping list: an item added through its dialog (with its
    // message) and one removed.
    go(Planner);
    ASSERT_FALSE(HasFatalFailure());
    hand::click(QStringLiteral("planner-open-shopping-list"));
    hand::settle();
    const QStringList list{QStringLiteral("shopping-list-scroll")};
    const QString removes = QStringLiteral("shopping-delete-");
    useEach({{"adding an item", QStringLiteral("shopping-add-manual"), false,
              throughDialog(QStringLiteral("shopping-manual-dialog"),
                            {{QStringLiteral("shopping-manual-input"), QStringLiteral("Matches")}},
                            QStringLiteral("shopping-confirm-add-manual")),
              // Done once the new line shows: a person sees it come before
              // reaching for the next one.
              [this] {
                  return !hand::visible(QStringLiteral("shopping-manual-dialog"))
                         && hand::visible(QStringLiteral("message-bar"))
                         && window_driver::labelsOf(_window).split(u'\n').contains(QStringLiteral("Matches"));
              },
              list, false},
             {"removing an item", removes, true, removingWithADoubleClick(removes), nullptr, list, true,
              [removes] { return QString::number(visibleCount(removes)); }}});
    ASSERT_FALSE(HasFatalFailure());

    // The settings: the grill's zone count, another than the one chosen.
    go(Settings);
    ASSERT_FALSE(HasFatalFailure());
    AdaptiveSingleChoice *zones = nullptr;
    ASSERT_TRUE(hand::runUntil([&] {
        for (auto *choice : _window->findChildren<AdaptiveSingleChoice *>()) {
            zones = choice->isVisible() && choice->keyPrefix() == QLatin1String("grill-profile-zones") ? choice : zones;
        }
        return zones != nullptr;
    })) << "no zone count in the settings";
    const auto chosenZones = [zones] { return zones->selectedValue().toString(); };
    if (zones->form() == AdaptiveSingleChoice::Form::Segmented) {
        useEach({{"a zone count", QStringLiteral("grill-profile-zones-segmented"), false,
                  [](QWidget *segmented) {
                      auto *segments = qobject_cast<SegmentedButton *>(segmented);
                      ASSERT_NE(segments, nullptr);
                      hand::click(segments->segment(segments->selectedIndex() == 0 ? 1 : 0));
                  },
                  nullptr, {}, true, chosenZones}});
    } else {
        const QString other = zones->choices().at(zones->selectedValue() == zones->choices().at(0).value ? 1 : 0).id;
        useEach({{"a zone count", QStringLiteral("grill-profile-zones-option-") + other, false, click, nullptr, {},
                  true, chosenZones}});
    }
}

// Opens the date picker from `button`, clicks the day after the one it
// shows picked and OK.
void chooseNextDay(QWidget *button)
{
    hand::click(button);
    auto *calendar = hand::waitVisible<QCalendarWidget>(QStringLiteral("planner-date-picker-calendar"));
    ASSERT_NE(calendar, nullptr);
    auto *days = calendar->findChild<QAbstractItemView *>();
    ASSERT_NE(days, nullptr);
    // The grid of weeks always goes on past the end of the month it shows.
    const QModelIndex picked = days->currentIndex();
    const QAbstractItemModel *model = days->model();
    const QModelIndex next = picked.column() + 1 < model->columnCount()
                                 ? picked.siblingAtColumn(picked.column() + 1)
                                 : model->index(picked.row() + 1, model->columnCount() - 7);
    ASSERT_TRUE(next.isValid());
    hand::clickAt(days->viewport(), days->visualRect(next).center());
    hand::click(QStringLiteral("planner-picker-ok"));
}

TEST_P(PointerWalkOnX11, EverySurface)
{
    // The timing plan sheet: a field's error; the date picker: a day typed.
    hand::click(QStringLiteral("recipe-open-"), true);
    hand::settle();
    clickToOpen(QStringLiteral("recipe-detail-plan-timing"), QStringLiteral("timing-plan-sheet"));
    hand::settle();
    const QString maximum = QStringLiteral("timing-plan-preparation-maximum");
    useEach({{"a minute field left below its minimum", maximum, false, typing(QStringLiteral("1")),
              holding(maximum, QStringLiteral("1"))},
             {"the field set right", maximum, false, typing(QStringLiteral("20")),
              holding(maximum, QStringLiteral("20"))}});
    ASSERT_FALSE(HasFatalFailure());
    // A day chosen in the date picker: the button names it in its own size;
    // the preview shows the new schedule. The reminder switched on and off
    // again, with "Save plan" in view below it.
    auto *date = hand::waitVisible<QAbstractButton>(QStringLiteral("timing-plan-date"));
    ASSERT_NE(date, nullptr);
    const QSize dateSize = date->size();
    const QStringList preview{QStringLiteral("timing-plan-preview")};
    useEach({{"a day chosen", QStringLiteral("timing-plan-date"), false, chooseNextDay, [date, text = date->text()] {
                  return !hand::visible(QStringLiteral("planner-date-picker")) && date->text() != text;
              }, preview, false}});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(date->size(), dateSize) << "the date button took another size";
    auto *reminder = hand::waitVisible<ClickableWidget>(QStringLiteral("timing-plan-reminder"));
    ASSERT_NE(reminder, nullptr);
    bringIntoView(hand::waitVisible(QStringLiteral("timing-plan-save")));
    useEach({{"the reminder switched on", QStringLiteral("timing-plan-reminder"), false, click,
              [reminder] { return reminder->isChecked(); }},
             {"the reminder switched off", QStringLiteral("timing-plan-reminder"), false, click,
              [reminder] { return !reminder->isChecked(); }}});
    ASSERT_FALSE(HasFatalFailure());
    clickToOpen(QStringLiteral("timing-plan-date"), QStringLiteral("planner-date-picker"));
    hand::settle();
    useEach({{"a day typed", QStringLiteral("planner-date-picker-calendar"), false,
              [](QWidget *) { hand::type(QStringLiteral("28")); },
              [] {
                  auto *calendar = qobject_cast<QCalendarWidget *>(
                      hand::visible(QStringLiteral("planner-date-picker-calendar")));
                  return calendar && calendar->selectedDate().day() == 28;
              },
              {QStringLiteral("planner-date-picker-calendar")}, false}});
    ASSERT_FALSE(HasFatalFailure());
    hand::key(Qt::Key_Escape);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("planner-date-picker")); }));
    hand::key(Qt::Key_Escape);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("timing-plan-sheet")); }));
    hand::settle();

    // The folder picker: a folder checked and unchecked.
    clickToOpen(QStringLiteral("recipe-detail-save-to-folder"), QStringLiteral("recipe-collection-picker"));
    hand::settle();
    if (QWidget *row = firstVisible(QStringLiteral("collection-picker-row-"))) {
        const QString key = row->objectName();
        useEach({{"a folder", key, false, click, nullptr, {}, true, checkOf(key)},
                 {"the folder again", key, false, click, nullptr, {}, true, checkOf(key)}});
        ASSERT_FALSE(HasFatalFailure());
    }
    hand::click(QStringLiteral("collection-picker-done"));
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("recipe-collection-picker")); }));
    hand::settle();

    // The grill event editor: a grill chosen and left; chosen again with two
    // zones, the first zone's target typed below the lowest there is and
    // Save clicked, which shows the error and saves nothing.
    // A grill of three zones kept in the settings for it to offer.
    go(Settings);
    ASSERT_FALSE(HasFatalFailure());
    saveGrill(QStringLiteral("Kettle"), 3);
    ASSERT_FALSE(HasFatalFailure());
    go(Planner);
    ASSERT_FALSE(HasFatalFailure());
    clickToOpen(QStringLiteral("grill-event-edit-"), QStringLiteral("grill-event-editor"), true);
    hand::settle();
    QWidget *grill = firstVisible(QStringLiteral("grill-event-grill-"), QStringLiteral("grill-event-grill-manual"));
    ASSERT_NE(grill, nullptr) << "the editor offers no grill";
    const QString key = grill->objectName();
    // The form around the grill changes with it; the grill stays put.
    const QStringList changes{QStringLiteral("grill-event-editor")};
    useEach({{"a grill", key, false, click, nullptr, changes, true, checkOf(key)},
             {"the grill again", key, false, click, nullptr, changes, true, checkOf(key)}});
    ASSERT_FALSE(HasFatalFailure());
    if (checkOf(key)() != QLatin1String("checked")) {
        useEach({{"the grill once more", key, false, click, nullptr, changes, true, checkOf(key)}});
        ASSERT_FALSE(HasFatalFailure());
    }
    const QString twoZones = key + QStringLiteral("-zones-2");
    if (checkOf(twoZones)() != QLatin1String("checked")) {
        useEach({{"two zones", twoZones, false, click, nullptr, changes, true, checkOf(twoZones)}});
        ASSERT_FALSE(HasFatalFailure());
    }
    const QString zoneTarget = key + QStringLiteral("-zone-1-temperature");
    const QString save = hand::visible(QStringLiteral("grill-event-edit-confirm"))
                             ? QStringLiteral("grill-event-edit-confirm")
                             : QStringLiteral("grill-event-create-confirm");
    // The error comes above the actions: Save stays under the pointer and
    // the form above it gives way.
    const QStringList error{QStringLiteral("grill-event-error")};
    useEach({{"a zone target of 39", zoneTarget, false, typing(QStringLiteral("39")),
              holding(zoneTarget, QStringLiteral("39"))},
             {"Save with a zone target of 39", save, false, click,
              [] { return hand::visible(QStringLiteral("grill-event-error")) != nullptr; }, error, true, nullptr,
              true}});
    EXPECT_TRUE(hand::visible(QStringLiteral("grill-event-editor"))) << "the editor closed over a zone target of 39";
}

// The cook's timers: one added through its dialog, whose signal comes due
// while the timers are scrolled to the top of the view with the pointer
// resting on the first of them, about to click its Remove, and stays at the
// top of the view as the page is turned down; that timer removed, the last
// one removed (each with a double click), and a first one added again. Then
// the first reading recorded by hand.
TEST_P(PointerWalkOnX11, TheCooksTimersAndReadings)
{
    go(Cook);
    ASSERT_FALSE(HasFatalFailure());
    QWidget *ribs = hand::waitVisible(QStringLiteral("cook-remove-timer-"), true);
    ASSERT_NE(ribs, nullptr);
    const QString ribsRemove = ribs->objectName();
    // The timers, the signal that names the next of them and what follows
    // the list on the page, which its length moves.
    QStringList timers{QStringLiteral("cook-timer-section"), QStringLiteral("cook-next-intervention")};
    timers << partsAfter(QStringLiteral("cook-timer-section"));
    const auto adding = [](const QString &minutes) {
        return throughDialog(QStringLiteral("cook-timer-dialog"),
                             {{QStringLiteral("cook-timer-label"), QStringLiteral("Flip")},
                              {QStringLiteral("cook-timer-minutes"), minutes}},
                             QStringLiteral("cook-timer-create"));
    };
    const auto timersShown = [](int count) {
        return [count] {
            return !hand::visible(QStringLiteral("cook-timer-dialog"))
                   && visibleCount(QStringLiteral("cook-remove-timer-")) == count;
        };
    };
    useEach({{"adding a timer", QStringLiteral("cook-add-timer"), false, adding(QStringLiteral("1")), timersShown(2),
              timers, false}});
    ASSERT_FALSE(HasFatalFailure());

    // The page turned down until the first timer stands near the top of the
    // view, the place of the signal above it out of view. The minute passes
    // with the pointer resting on that timer's Remove: the due signal comes
    // to the top of the view and moves nothing, and covers nothing but what
    // the view gives up to it, which may be the Remove. The click the person
    // was about to make there, within the moment after the signal came (the
    // press guard's clock stands still), removes no timer but the one aimed
    // at: the signal that came under the pointer takes none of it.
    auto *page = hand::waitVisible<QScrollArea>(QStringLiteral("cook-active-scroll"));
    ASSERT_NE(page, nullptr);
    const auto topInView = [&](const QWidget *widget) { return widget->mapTo(page->viewport(), QPoint(0, 0)).y(); };
    // The list is laid out anew with the timer added.
    ribs = hand::waitVisible(ribsRemove);
    ASSERT_NE(ribs, nullptr);
    for (int turn = 0; turn < 40 && topInView(ribs) > 2 * ribs->height(); ++turn) {
        const int before = page->verticalScrollBar()->value();
        hand::wheel(page->viewport(), 1);
        if (!hand::runUntil([&] { return page->verticalScrollBar()->value() != before; }, 1000)) {
            break; // at the end of the page
        }
    }
    if (topInView(ribs) < 0) {
        hand::wheel(page->viewport(), -1);
    }
    hand::settle();
    // The signal changes, and so does what each timer has left.
    QStringList due{QStringLiteral("cook-next-intervention")};
    for (QWidget *widget : _window->findChildren<QWidget *>()) {
        if (widget->isVisible() && widget->objectName().startsWith(QLatin1String("cook-timer-value-"))) {
            due << widget->objectName();
        }
    }
    useEach({{"the timer's signal coming due under the pointer", ribsRemove, false,
              [this](QWidget *remove) {
                  hand::hover(remove);
                  _clock->advanceSeconds(120);
              },
              [] { return hand::visible(QStringLiteral("cook-next-intervention-acknowledge")) != nullptr; }, due,
              false}});
    ASSERT_FALSE(HasFatalFailure());
    {
        SCOPED_TRACE("the click aimed at the timer's Remove as its signal came");
        const QStringList timersBefore = timerRemoves();
        ASSERT_EQ(timersBefore.size(), 2);
        const QPoint aim = hand::pointer();
        QWidget *there = QApplication::widgetAt(aim);
        ASSERT_NE(there, nullptr) << "nothing stands where the Remove stood";
        const QString pressed = describeStop(there);
        hand::clickAt(there, there->mapFromGlobal(aim));
        ASSERT_FALSE(HasFatalFailure());
        hand::settle();
        const QStringList timersAfter = timerRemoves();
        for (const QString &timer : timersBefore) {
            EXPECT_TRUE(timer == ribsRemove || timersAfter.contains(timer))
                << "the click aimed at " << ribsRemove.toStdString() << " landed on " << pressed.toStdString()
                << " and removed " << timer.toStdString();
        }
        EXPECT_EQ(hand::visible(QStringLiteral("modal-panel")), nullptr)
            << "the click aimed at " << ribsRemove.toStdString() << " landed on " << pressed.toStdString()
            << " and opened a surface";
    }

    // Turned on down the page, the due signal stays at the top of the view;
    // nothing it shows over can be pressed then.
    QWidget *section = hand::waitVisible(QStringLiteral("cook-timer-section"));
    ASSERT_NE(section, nullptr);
    const auto pastTheTimers = [&] { return topInView(section) < 0; };
    for (int turn = 0; turn < 40 && !pastTheTimers(); ++turn) {
        const int before = page->verticalScrollBar()->value();
        hand::wheel(page->viewport(), 1);
        hand::runUntil([&] { return page->verticalScrollBar()->value() != before; }, 1000);
        hand::settle();
        SCOPED_TRACE("the page turned down to " + std::to_string(page->verticalScrollBar()->value()));
        expectNothingCovered(nullptr);
    }
    EXPECT_TRUE(hand::reachable(hand::visible(QStringLiteral("cook-next-intervention-acknowledge"))))
        << "the due signal is not held in view";
    // Back up to the top, and down again to the timers from there.
    for (int turn = 0; turn < 40 && page->verticalScrollBar()->value() > 0; ++turn) {
        const int before = page->verticalScrollBar()->value();
        hand::wheel(page->viewport(), -1);
        hand::runUntil([&] { return page->verticalScrollBar()->value() != before; }, 1000);
    }
    hand::settle();
    QWidget *flip = firstVisible(QStringLiteral("cook-remove-timer-"), ribsRemove);
    ASSERT_NE(flip, nullptr);
    const QString removes = QStringLiteral("cook-remove-timer-");
    // The aimed click removed the first timer if its Remove still stood
    // under the pointer.
    const int left = int(timerRemoves().size());
    std::vector<Use> removals{{"removing the timer whose signal is due", flip->objectName(), false,
                               removingWithADoubleClick(removes), timersShown(left - 1), timers}};
    if (left > 1) {
        removals.push_back(
            {"removing the last timer", removes, true, removingWithADoubleClick(removes), timersShown(0), timers});
    }
    removals.push_back({"adding a first timer", QStringLiteral("cook-add-timer"), false, adding(QStringLiteral("30")),
                        timersShown(1), timers, false});
    useEach(removals);
    ASSERT_FALSE(HasFatalFailure());

    // The first reading recorded by hand through its dialog: the probes'
    // card grows with it above "Record manually", which stays where it was
    // pressed, the page scrolling what stands above it up, if need be.
    const QStringList probes{QStringLiteral("cook-probe-section")};
    useEach({{"the first manual reading", QStringLiteral("cook-probe-manual-add"), false,
              throughDialog(QStringLiteral("cook-probe-manual-dialog"),
                            {{QStringLiteral("cook-probe-manual-value"), QStringLiteral("62")}},
                            QStringLiteral("cook-probe-manual-save")),
              [] {
                  return !hand::visible(QStringLiteral("cook-probe-manual-dialog"))
                         && hand::visible(QStringLiteral("cook-probe-temperature"));
              },
              probes, false, nullptr, true}});
}

INSTANTIATE_TEST_SUITE_P(Settings, PointerWalkOnX11, ::testing::ValuesIn(walkSettings()), settingName);

} // namespace pointer_walk
