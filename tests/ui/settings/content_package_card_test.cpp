/*
 * Checks the content package view model and the card that shows its state, from loading through an
 * error or the loaded values. Each fetch waits at a gate of its own, and the test opens the gates
 * by index, in whatever order it needs, with a package or with nothing for a failure. The view
 * model turns the outcome into a status, an info or a failure, and the card follows it. The later
 * tests then look at the card itself: its layout, focus order, text selection, clipboard use and
 * accessible texts.
 */
#include "core/async.h"
#include "core/errors.h"
#include "data/repositories/content_package_repository.h"
#include "l10n/app_localizations.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "ui/settings/texts/content_package_texts.h"
#include "ui/settings/view_models/content_package_view_model.h"
#include "ui/settings/widgets/content_package_settings_card.h"
#include "ui/settings/widgets/selectable_value_text.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QFontMetricsF>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The values are those the card tests expect to read back. The digest is 64 equal characters
// without a space, so it has no word boundary to wrap at.
ContentPackageInfo packageInfo()
{
    return ContentPackageInfo{QStringLiteral("pyrello-legacy-hu"), 3, 10, 117, QStringLiteral("hu"),
                              QStringLiteral("needs_review"),
                              ContentPackageDigest{QStringLiteral("sha256"), QString(64, u'7')}};
}

// One fetch held open until the test settles it.
class FetchGate : public QObject
{
    Q_OBJECT
public:
    // Empty stands for a failed fetch: the repository then throws instead of returning.
    std::optional<ContentPackageInfo> result;

    // Ends the fetch and lets the waiting load run to its end.
    void open(std::optional<ContentPackageInfo> info)
    {
        // The result has to be in place before the signal, because the fetch that the signal wakes
        // reads it straight away.
        result = std::move(info);
        Q_EMIT opened();
        // Resuming the fetch can post the event that resumes the load waiting on it, so posted
        // events are sent twice.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }

Q_SIGNALS:
    void opened();
};

class ControlledRepository : public ContentPackageRepository
{
public:
    // One gate for each fetch, in the order the fetches began: gates[1] belongs to the second
    // call.
    std::vector<std::shared_ptr<FetchGate>> gates;

    QCoro::Task<ContentPackageInfo> fetchContentPackageInfo() override
    {
        // The coroutine keeps its own share of the gate, so the signal it waits for cannot lose
        // its sender while it is suspended.
        auto gate = std::make_shared<FetchGate>();
        gates.push_back(gate);
        co_await qCoro(gate.get(), &FetchGate::opened);
        if (!gate->result) {
            // The view model reports this as a failure of kind State with the same text, which the
            // card test compares.
            throw StateError(QStringLiteral("unreadable"));
        }
        co_return *gate->result;
    }
};

class ContentPackageTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }

    std::shared_ptr<ControlledRepository> repository = std::make_shared<ControlledRepository>();
    // Declared after the repository because its initializer uses it: members are built in the
    // order they are declared.
    ContentPackageViewModel viewModel{repository};
};

TEST_F(ContentPackageTest, OnlyTheNewestLoadDecides)
{
    detach(viewModel.load());
    detach(viewModel.load()); // "Retry" while the first load runs
    // The second load did not wait for the first: both fetches have started and both are still
    // open.
    ASSERT_EQ(repository->gates.size(), 2u);
    EXPECT_EQ(viewModel.status(), LoadState::Loading);

    // The newer fetch ends first, so the older one ends when a result already stands and could be
    // overwritten.
    repository->gates[1]->open(packageInfo());
    EXPECT_EQ(viewModel.status(), LoadState::Ready);
    repository->gates[0]->open(std::nullopt); // the stale one fails late

    EXPECT_EQ(viewModel.status(), LoadState::Ready);
    EXPECT_EQ(viewModel.info(), packageInfo());
}

TEST_F(ContentPackageTest, ALoadEndingAfterDisposeLeavesNoTrace)
{
    detach(viewModel.load());
    // The spy starts after the load has begun, so what it would count is a signal given at or
    // after the disposal.
    QSignalSpy changed(&viewModel, &ContentPackageViewModel::changed);
    viewModel.dispose();

    repository->gates[0]->open(packageInfo());

    EXPECT_EQ(changed.count(), 0);
    // The disposal does not reset the status either: it stays as it was when the load was cut off.
    EXPECT_EQ(viewModel.status(), LoadState::Loading);
    EXPECT_FALSE(viewModel.info());
}

TEST_F(ContentPackageTest, TheCardShowsEachStateAndRetries)
{
    ContentPackageSettingsCard card(&viewModel);
    card.resize(700, 400);
    card.show();
    // The found widget is used without a null check, so this may ask only for states the card has
    // already made. The loading and error states do not exist before they are first shown.
    auto visible = [&](const char *key) { return card.findChild<QWidget *>(s(key))->isVisibleTo(&card); };

    detach(viewModel.load());
    EXPECT_TRUE(visible("content-package-loading"));
    repository->gates[0]->open(std::nullopt);
    EXPECT_TRUE(visible("content-package-error"));
    EXPECT_FALSE(visible("content-package-loaded"));
    EXPECT_EQ(viewModel.failure(), (Failure{FailureKind::State, s("unreadable")}));

    QTest::mouseClick(card.findChild<QPushButton *>(s("content-package-retry")), Qt::LeftButton);
    // The click on Retry reached the view model and started a second fetch, which the next line
    // settles.
    ASSERT_EQ(repository->gates.size(), 2u);
    repository->gates[1]->open(packageInfo());

    EXPECT_TRUE(visible("content-package-loaded"));
    EXPECT_FALSE(visible("content-package-error"));
    EXPECT_EQ(viewModel.failure(), std::nullopt);
    QStringList shown;
    for (const MetadataField *field : card.fields()) {
        shown.append(field->label() + s(": ") + field->value());
    }
    // The order matters beyond this test: others pick the source locale at index 4, the review
    // status at index 5 and the digest as the last field.
    EXPECT_EQ(shown, (QStringList{s("Package ID: pyrello-legacy-hu"), s("Content schema: 3"), s("Chapters: 10"),
                                  s("Recipes: 117"), s("Source locale: hu"),
                                  s("Review status: Needs editorial review"),
                                  s("sha256 digest: ") + QString(64, u'7')}));
    const MetadataField *digest = card.fields().last();
    // The digest's characters stand in columns: each as wide as the others, unlike
    // in the other fields' font. (Font tables do not all mark a monospaced font
    // fixed-pitch, so the widths are what is measured.)
    const auto widthsOfHexDigits = [](const QFont &font) {
        const QFontMetricsF metrics(font);
        // A set keeps one entry for each distinct width, so sixteen digits of equal width give a
        // size of 1 and a proportional font gives more.
        std::set<qreal> widths;
        for (const QChar c : s("0123456789abcdef")) {
            widths.insert(metrics.horizontalAdvance(c));
        }
        return widths.size();
    };
    EXPECT_EQ(widthsOfHexDigits(digest->valueView()->font()), 1u);
    EXPECT_GT(widthsOfHexDigits(card.fields().first()->valueView()->font()), 1u);
    EXPECT_TRUE(digest->valueView()->textInteractionFlags() & Qt::TextSelectableByMouse);

    // The card is not rebuilt or loaded again: the language change alone has to turn the stored
    // status into its Hungarian text.
    prepareUiForTest(QStringLiteral("hu"));
    EXPECT_EQ(card.fields().at(5)->value(), s("Szerkesztői felülvizsgálatra vár"));
    // The language is not the card's own state but the application's, so it is set back.
    prepareUiForTest();
}

// The loading and error states are made when the card first shows them, each
// in its place: under the header, above the fields, and Retry in the focus
// chain before them.
TEST_F(ContentPackageTest, MakesTheLoadingAndErrorStatesWhenItFirstShowsThem)
{
    {
        // Read before the card shows: it needs neither.
        ContentPackageSettingsCard card(&viewModel);
        // The load begins and ends while the card is still hidden, so by its first showing the
        // status is already Ready.
        detach(viewModel.load());
        repository->gates[0]->open(packageInfo());
        card.resize(700, 400);
        card.show();
        EXPECT_EQ(card.findChild<QWidget *>(s("content-package-loading")), nullptr);
        EXPECT_EQ(card.findChild<QWidget *>(s("content-package-error")), nullptr);
        EXPECT_TRUE(card.findChild<QWidget *>(s("content-package-loaded"))->isVisibleTo(&card));
    }
    // It shares the repository with the first view model, whose fetch took gates[0], so the fetch
    // of this one is gates[1].
    ContentPackageViewModel later{repository};
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QPushButton(s("before"), &window);
    layout->addWidget(before);
    // The window is the card's parent and deletes it; the reference only spares the pointer syntax
    // below.
    auto &card = *new ContentPackageSettingsCard(&later, &window);
    layout->addWidget(&card);
    detach(later.load());
    window.resize(700, 500);
    ASSERT_TRUE(giveKeyboardTo(&window)); // still loading
    auto *loading = card.findChild<QWidget *>(s("content-package-loading"));
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isVisibleTo(&card));

    repository->gates[1]->open(std::nullopt);
    auto *error = card.findChild<QWidget *>(s("content-package-error"));
    auto *retry = card.findChild<QPushButton *>(s("content-package-retry"));
    ASSERT_TRUE(error && retry);
    EXPECT_TRUE(retry->isVisibleTo(&card));
    // The loading state is hidden and not deleted, so its place in the layout can still be
    // compared with the error's.
    EXPECT_FALSE(loading->isVisibleTo(&card));
    QLayout *column = card.layout();
    const int loadingAt = column->indexOf(loading);
    EXPECT_GT(loadingAt, 0);
    // The three states take neighbouring places whichever was made first: loading, then error,
    // then the loaded fields.
    EXPECT_EQ(column->indexOf(error), loadingAt + 1);
    EXPECT_EQ(column->indexOf(card.findChild<QWidget *>(s("content-package-loaded"))), loadingAt + 2);
    // Tab from the control before the card goes to Retry, the card's one
    // stop (its values are selected with the pointer), and on round.
    EXPECT_EQ(tabStopsFrom(before), QList<QWidget *>{retry});
    EXPECT_EQ(retry->text(), localized(texts::contentPackage::retry));
}

// The values read as text: each wraps inside its width, anywhere in a word
// when it must (a digest, a long identifier), and a person selects and copies
// them with the mouse, the keyboard or the context menu, as assistive
// technology reads them.
TEST_F(ContentPackageTest, ValuesWrapAndSelectAndCopyAsText)
{
    ContentPackageSettingsCard card(&viewModel);
    detach(viewModel.load());
    ContentPackageInfo info = packageInfo();
    info.catalogId = QString(60, u'x'); // one word, wider than a narrow card
    repository->gates[0]->open(info);
    card.resize(360, 900);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

    // The first and the last field hold the long identifier and the digest, the two values that
    // can only wrap inside a word.
    for (const MetadataField *field : {card.fields().first(), card.fields().last()}) {
        SCOPED_TRACE(field->label().toStdString());
        SelectableValueText *view = field->valueView();
        const int lineHeight = view->fontMetrics().height();
        // More than one and a half lines of height means at least two lines: with a line of 20
        // pixels the limit is 30, which one line misses and two lines pass.
        EXPECT_GT(view->height(), lineHeight + lineHeight / 2) << "wraps inside the card";
        EXPECT_LE(view->width(), card.contentsRect().width());
        EXPECT_EQ(view->text(), field->value());
    }

    SelectableValueText *status = card.fields().at(5)->valueView(); // "Needs editorial review"
    QTest::mouseDClick(status, Qt::LeftButton, {}, QPoint(4, status->height() / 2));
    EXPECT_EQ(status->selectedText(), s("Needs"));
    EXPECT_TRUE(status->hasFocus());
    // The double click left the anchor at the start of "Needs", so extending to the end of the
    // line selects the whole value.
    QTest::keyClick(status, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(status->selectedText(), s("Needs editorial review"));
    // End without Shift drops the selection and leaves the cursor behind the last letter, so one
    // step back with Shift selects the "w" of "review".
    QTest::keyClick(status, Qt::Key_End);
    QTest::keyClick(status, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(status->selectedText(), s("w"));
    QTest::keySequence(status, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), s("w"));

    SelectableValueText *digest = card.fields().last()->valueView();
    const QPoint start(1, digest->fontMetrics().height() / 2);
    QTest::mousePress(digest, Qt::LeftButton, {}, start);
    // The move event is built by hand because it has to carry the left button as held down, which
    // makes it a drag. It ends at the last line, so the selection crosses the line wraps.
    QMouseEvent drag(QEvent::MouseMove, QPointF(digest->width() - 1, digest->height() - 2),
                     digest->mapToGlobal(QPointF(digest->width() - 1, digest->height() - 2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(digest, &drag);
    QTest::mouseRelease(digest, Qt::LeftButton, {}, QPoint(digest->width() - 1, digest->height() - 2));
    // Wrapping is a matter of display: the selected text has its 64 characters and no line breaks
    // between them.
    EXPECT_EQ(digest->selectedText(), QString(64, u'7')) << "a selection across its lines is the value itself";

    // The context menu: Copy only with a selection, Select All with a value.
    QPointer<QMenu> shown;
    // The timer is set before the click and fires from the event loop, when the menu is the active
    // popup. The guarded pointer turns null if the menu is deleted.
    QTimer::singleShot(0, &card, [&] { shown = qobject_cast<QMenu *>(QApplication::activePopupWidget()); });
    SelectableValueText *locale = card.fields().at(4)->valueView();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), locale->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(locale, &click);
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown);
    const QList<QAction *> actions = shown->actions();
    ASSERT_EQ(actions.size(), 3); // Copy, a separator, Select All
    EXPECT_TRUE(actions[0]->text().startsWith(s("&Copy")));
    // Nothing has been selected in the locale field yet, so Copy is there but disabled.
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[2]->text().startsWith(s("Select All")));
    actions[2]->trigger();
    shown->close();
    EXPECT_EQ(locale->selectedText(), s("hu"));

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(status);
    ASSERT_TRUE(accessible && accessible->textInterface());
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().readOnly);
    // The field still has its "w" selected, yet assistive technology gets the whole value, and a
    // range by its offsets: 0 to 5 is "Needs".
    EXPECT_EQ(accessible->text(QAccessible::Value), s("Needs editorial review"));
    EXPECT_EQ(accessible->textInterface()->text(0, 5), s("Needs"));
}

TEST_F(ContentPackageTest, FieldsStandTwoPerLineFrom520PixelsOfContent)
{
    ContentPackageSettingsCard card(&viewModel);
    card.show();
    // The limit counts the width inside the card's margins, so the margins are measured and added
    // to the sizes asked for. That way 519 and 520 are the widths of the content itself.
    const int chrome = card.width() - card.contentsRect().width();

    card.resize(519 + chrome, 500);
    EXPECT_EQ(card.fieldColumns(), 1);
    card.resize(520 + chrome, 500);
    EXPECT_EQ(card.fieldColumns(), 2);
}

TEST_F(ContentPackageTest, AFieldBesideAWrappingNeighbourKeepsItsLabelOnItsValue)
{
    ContentPackageSettingsCard card(&viewModel);
    detach(viewModel.load());
    ContentPackageInfo info = packageInfo();
    // A status without a text of its own appears unchanged, so this long one is sure to reach the
    // field and wrap there.
    info.reviewStatus = s("awaiting a second editorial review of every recipe in the book"); // shown as stored
    repository->gates[0]->open(info);
    card.show();
    const int chrome = card.width() - card.contentsRect().width();
    card.resize(520 + chrome, 900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    ASSERT_EQ(card.fieldColumns(), 2);

    // The source language and the review status share a line; the status wraps.
    const MetadataField *language = card.fields().at(4);
    const MetadataField *status = card.fields().at(5);
    ASSERT_EQ(status->value(), info.reviewStatus);
    // The 4 pixels allow for rounding: with a one-line value of 20 pixels the status must be
    // taller than 36, so two lines of 40 pass.
    ASSERT_GT(status->valueView()->height(), 2 * language->valueView()->height() - 4);
    const auto top = [](const QWidget *widget) { return widget->mapTo(widget->window(), QPoint()).y(); };
    EXPECT_EQ(top(language), top(status));
    // Equal tops of the values show that the spare height of the shorter field goes below its
    // value and not between label and value.
    EXPECT_EQ(top(language->valueView()), top(status->valueView()));
}

TEST_F(ContentPackageTest, ReviewStatusesOtherThanTheKnownTwoShowAsStored)
{
    EXPECT_EQ(texts::contentPackage::reviewStatusText(s("reviewed")), s("Cookbook recipe content accepted"));
    EXPECT_EQ(texts::contentPackage::reviewStatusText(s("draft")), s("draft"));
}

} // namespace

#include "content_package_card_test.moc"
