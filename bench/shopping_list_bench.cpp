// The shopping list over a real database file, offscreen at 900 x 800, in
// Hungarian:
//   AddLargeEventToRefreshedList  adding the 12 recipes of a large event (the
//       12 of the built-in catalog with the most ingredient lines) until the
//       watched list has arrived in the view model;
// and at the usual size (100 lines: one manual item, then the lines of one
// recipe) and at 10 and 100 times that, the median and quartiles of:
//   Opened       the screen made and shown until its cards are painted;
//   FirstToggle  the first click on a line's check control after the screen
//                opened, until the frame that shows the line's new state;
//   LineToggled  a click on the first line's check control (a checked line
//                moves to the end, and back) until that frame;
//   LineRenamed  the manual item renamed (as the item dialog's result) until
//                the frame that shows the new text;
//   LineDeleted  the first line deleted until the frame without it (its
//                recipe adds it again, untimed);
// and `us_per_line`, the time divided by the number of lines, which stays
// flat when the cost is linear in the lines. Goal: a change < 16 ms at 1,000.

#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_shopping_list_repository.h"
#include "data/stores/local_recipe_repository.h"
#include "l10n/app_localizations.h"
#include "support/bench_support.h"
#include "support/repaint_bench_support.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/motion/motion.h"
#include "ui/shopping/shopping_list_screen.h"
#include "ui/shopping/view_models/shopping_list_view_model.h"
#include "ui/shopping/widgets/shopping_entry_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString manualItem = QStringLiteral("Faszén");
const QString renamedItem = QStringLiteral("Faszén, két zsák");

struct ShoppingFile
{
    QTemporaryDir dir{benchFolder() + QStringLiteral("/pyrello-shopping-XXXXXX")};
    std::shared_ptr<PyrelloDatabase> database =
        std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("pyrello.sqlite")));
    std::shared_ptr<SqliteShoppingListRepository> store = std::make_shared<SqliteShoppingListRepository>(
        database, std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)));

    ~ShoppingFile() { finish(database->close()); }
};

std::vector<RecipeDetail> largeEvent()
{
    auto catalog = LocalRecipeRepository::bundled();
    std::vector<RecipeDetail> recipes;
    for (const RecipeSummary &summary : finish(catalog->fetchRecipeSummaries())) {
        recipes.push_back(*finish(catalog->fetchRecipeById(summary.id)));
    }
    std::sort(recipes.begin(), recipes.end(), [](const RecipeDetail &a, const RecipeDetail &b) {
        return a.ingredients.size() > b.ingredients.size();
    });
    recipes.erase(recipes.begin() + std::ptrdiff_t(std::min<std::size_t>(12, recipes.size())), recipes.end());
    return recipes;
}

// A recipe of `lines` ingredient lines.
RecipeDetail longRecipe(int lines)
{
    RecipeDetail recipe = largeEvent().front();
    recipe.ingredients.clear();
    for (int i = 0; i < lines; ++i) {
        recipe.ingredients.append(QStringLiteral("%1 g hozzávaló %2").arg(11 + i).arg(i + 1));
    }
    return recipe;
}

// A list of `lines` lines: the manual item first, then a recipe's lines.
struct LongList
{
    explicit LongList(int lines)
        : count(lines)
        , recipe(longRecipe(lines - 1))
    {
        finish(file.store->addManualItem(manualItem));
        finish(file.store->addRecipe(recipe));
    }

    std::unique_ptr<ShoppingListScreen> open() const
    {
        auto screen = std::make_unique<ShoppingListScreen>(file.store);
        screen->resize(900, 800);
        return screen;
    }

    // Opens the screen and waits until its cards are painted; null when they never are.
    std::unique_ptr<ShoppingListScreen> openShown() const
    {
        std::unique_ptr<ShoppingListScreen> screen = open();
        FrameWatch frames(screen.get());
        frames.arm(screen->findChild<QWidget *>(QStringLiteral("shopping-entries")));
        screen->show();
        return frames.waitForFrame() ? std::move(screen) : nullptr;
    }

    int count;
    ShoppingFile file;
    RecipeDetail recipe;
};

// The list's screen shown, or null after the benchmark was told it never showed.
std::unique_ptr<ShoppingListScreen> openOrSkip(benchmark::State &state, const LongList &list)
{
    std::unique_ptr<ShoppingListScreen> screen = list.openShown();
    if (!screen) {
        state.SkipWithError("the list painted no cards");
    }
    return screen;
}

ShoppingEntryCard *firstCard(ShoppingListScreen &screen)
{
    const ShoppingListEntries &entries = screen.viewModel()->entries();
    return entries.isEmpty() ? nullptr
                             : screen.findChild<ShoppingEntryCard *>(QStringLiteral("shopping-entry-")
                                                                    + entries.front().normalizedKey);
}

void click(QWidget *widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Times one change from `act` until the first frame painted once `shown`
// holds (the list and the line's busy state both settled).
bool timeChange(benchmark::State &state, ShoppingListScreen &screen, const std::function<void()> &act,
                const std::function<bool()> &shown, double &perLine, int lines)
{
    ShoppingListViewModel *model = screen.viewModel();
    FrameWatch frames(&screen);
    // Frames painted before the change has arrived (the line shown busy) do not count.
    frames.arm(nullptr, [&] { return shown() && !model->isBusy(); });
    return timeStep(state, lines, perLine, [&] {
        act();
        return frames.waitForFrame();
    });
}

void BM_AddLargeEventToRefreshedList(benchmark::State &state)
{
    ShoppingFile file;
    ShoppingListViewModel model(file.store);
    model.load();
    FrameWatch::waitUntil([&] { return model.loadState() == LoadState::Ready; });
    const std::vector<RecipeDetail> recipes = largeEvent();
    qint64 lines = 0;
    for (auto _ : state) {
        finish(file.store->clearAll());
        FrameWatch::waitUntil([&] { return model.entries().isEmpty(); });
        QElapsedTimer timer;
        timer.start();
        lines = finish(file.store->addRecipes(recipes));
        FrameWatch::waitUntil([&] { return !model.entries().isEmpty(); });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = double(lines);
    state.counters["entries"] = double(model.entries().size());
}
BENCHMARK(BM_AddLargeEventToRefreshedList)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Opened(benchmark::State &state)
{
    const LongList list(int(state.range(0)));
    double perLine = 0;
    for (auto _ : state) {
        std::unique_ptr<ShoppingListScreen> screen;
        if (!timeStep(state, list.count, perLine, [&] {
                screen = list.openShown();
                return screen != nullptr;
            })) {
            return;
        }
        grabFor(screen.get(), QStringLiteral("shopping-list-%1").arg(list.count));
        screen.reset();
        deleteDiscarded();
    }
    reportPerItem(state, "us_per_line", perLine);
}

void BM_FirstToggle(benchmark::State &state)
{
    const LongList list(int(state.range(0)));
    double perLine = 0;
    for (auto _ : state) {
        std::unique_ptr<ShoppingListScreen> screen = list.openShown();
        ShoppingEntryCard *card = screen ? firstCard(*screen) : nullptr;
        if (!card) {
            state.SkipWithError("the list painted no cards");
            return;
        }
        const bool checked = card->entry().isChecked;
        auto *toggle = card->findChild<QWidget *>(QStringLiteral("shopping-toggle-") + card->entry().normalizedKey);
        if (!timeChange(
                state, *screen, [&] { click(toggle); }, [&] { return card->entry().isChecked != checked; }, perLine,
                list.count)) {
            return;
        }
        // The line goes back unchecked for the next round.
        finish(list.file.store->setChecked(card->entry().normalizedKey, false));
        screen.reset();
        deleteDiscarded();
    }
    reportPerItem(state, "us_per_line", perLine);
}

void BM_LineToggled(benchmark::State &state)
{
    const LongList list(int(state.range(0)));
    std::unique_ptr<ShoppingListScreen> screen = openOrSkip(state, list);
    ShoppingEntryCard *card = screen ? firstCard(*screen) : nullptr;
    if (!card) {
        return;
    }
    auto *toggle = card->findChild<QWidget *>(QStringLiteral("shopping-toggle-") + card->entry().normalizedKey);
    double perLine = 0;
    for (auto _ : state) {
        const bool checked = card->entry().isChecked;
        if (!timeChange(
                state, *screen, [&] { click(toggle); }, [&] { return card->entry().isChecked != checked; }, perLine,
                list.count)) {
            return;
        }
    }
    reportPerItem(state, "us_per_line", perLine);
}

void BM_LineRenamed(benchmark::State &state)
{
    const LongList list(int(state.range(0)));
    std::unique_ptr<ShoppingListScreen> screen = openOrSkip(state, list);
    if (!screen) {
        return;
    }
    ShoppingListViewModel *model = screen->viewModel();
    double perLine = 0;
    bool renamed = false;
    for (auto _ : state) {
        const ShoppingListEntry entry = model->entries().front();
        const QString text = renamed ? manualItem : renamedItem;
        renamed = !renamed;
        const QString key = normalizeShoppingListKey(text);
        std::optional<QCoro::Task<ShoppingListEditResult>> edit;
        if (!timeChange(
                state, *screen, [&] { edit.emplace(model->editManualItem(entry, text)); },
                [&] { return model->entries().front().normalizedKey == key; }, perLine, list.count)) {
            return;
        }
        if (finish(std::move(*edit)) != ShoppingListEditResult::Saved) {
            state.SkipWithError("the rename failed");
            return;
        }
    }
    reportPerItem(state, "us_per_line", perLine);
}

void BM_LineDeleted(benchmark::State &state)
{
    const LongList list(int(state.range(0)));
    std::unique_ptr<ShoppingListScreen> screen = openOrSkip(state, list);
    if (!screen) {
        return;
    }
    ShoppingListViewModel *model = screen->viewModel();
    double perLine = 0;
    for (auto _ : state) {
        // The first recipe line (the manual item stays first).
        const ShoppingListEntry entry = model->entries().at(1);
        std::optional<QCoro::Task<bool>> removal;
        if (!timeChange(
                state, *screen, [&] { removal.emplace(model->remove(entry)); },
                [&] { return model->entries().size() == list.count - 1; }, perLine, list.count)) {
            return;
        }
        const bool removed = finish(std::move(*removal));
        finish(list.file.store->addRecipe(list.recipe));
        FrameWatch::waitUntil([&] { return model->entries().size() == list.count; });
        deleteDiscarded();
        if (!removed) {
            state.SkipWithError("the deletion failed");
            return;
        }
    }
    reportPerItem(state, "us_per_line", perLine);
}

void sizes(benchmark::internal::Benchmark *bench)
{
    withSpread(bench->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.2)->Arg(100)->Arg(1000)->Arg(10000),
               7);
}

BENCHMARK(BM_Opened)->Apply(sizes);
BENCHMARK(BM_FirstToggle)->Apply(sizes);
BENCHMARK(BM_LineToggled)->Apply(sizes);
BENCHMARK(BM_LineRenamed)->Apply(sizes);
BENCHMARK(BM_LineDeleted)->Apply(sizes);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    motion::setEnabled(false);
    Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
    ThemeManager::instance().applyToApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
