// The shopping list over a real database file, offscreen at 900 x 800:
// (a) adding the 12 recipes of a large event (the 12 of the built-in catalog
// with the most ingredient lines) until the watched list has arrived in the
// view model; (b) a click on one line's check control of a 300-line list until
// the screen is repainted with the line's new state.

#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/local_recipe_repository.h"
#include "data/repositories/sqlite_shopping_list_repository.h"
#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/motion.h"
#include "ui/shopping/shopping_list_screen.h"
#include "ui/shopping/view_models/shopping_list_view_model.h"
#include "ui/shopping/widgets/shopping_entry_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

void waitFor(ShoppingListViewModel *model, const std::function<bool()> &done)
{
    while (!done()) {
        QEventLoop loop;
        QObject::connect(model, &ShoppingListViewModel::changed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

struct ShoppingFile
{
    QTemporaryDir dir;
    std::shared_ptr<PyrelloDatabase> database =
        std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("pyrello.sqlite")));
    std::shared_ptr<SqliteShoppingListRepository> store = std::make_shared<SqliteShoppingListRepository>(
        database, std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)));

    ~ShoppingFile() { QCoro::waitFor(database->close()); }
};

std::vector<RecipeDetail> largeEvent()
{
    auto catalog = LocalRecipeRepository::bundled();
    std::vector<RecipeDetail> recipes;
    for (const RecipeSummary &summary : run(catalog->fetchRecipeSummaries())) {
        recipes.push_back(*run(catalog->fetchRecipeById(summary.id)));
    }
    std::sort(recipes.begin(), recipes.end(), [](const RecipeDetail &a, const RecipeDetail &b) {
        return a.ingredients.size() > b.ingredients.size();
    });
    recipes.erase(recipes.begin() + std::ptrdiff_t(std::min<std::size_t>(12, recipes.size())), recipes.end());
    return recipes;
}

void BM_AddLargeEventToRefreshedList(benchmark::State &state)
{
    ShoppingFile file;
    ShoppingListViewModel model(file.store);
    model.load();
    waitFor(&model, [&] { return model.loadState() == LoadState::Ready; });
    const std::vector<RecipeDetail> recipes = largeEvent();
    qint64 lines = 0;
    for (auto _ : state) {
        run(file.store->clearAll());
        waitFor(&model, [&] { return model.entries().isEmpty(); });
        QElapsedTimer timer;
        timer.start();
        lines = run(file.store->addRecipes(recipes));
        waitFor(&model, [&] { return !model.entries().isEmpty(); });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = double(lines);
    state.counters["entries"] = double(model.entries().size());
}
BENCHMARK(BM_AddLargeEventToRefreshedList)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ToggleOn300LineListToRepaint(benchmark::State &state)
{
    ShoppingFile file;
    RecipeDetail recipe = largeEvent().front();
    recipe.ingredients.clear();
    for (int i = 0; i < 300; ++i) {
        recipe.ingredients.append(QStringLiteral("%1 g hozzávaló %2").arg(10 + i).arg(i));
    }
    run(file.store->addRecipe(recipe));
    ShoppingListScreen screen(file.store);
    screen.resize(900, 800);
    ShoppingListViewModel *model = screen.viewModel();
    waitFor(model, [&] { return model->entries().size() == 300; });
    screen.show();
    screen.repaint();
    const QString key = model->entries().front().normalizedKey;
    auto *toggle = screen.findChild<QWidget *>(QStringLiteral("shopping-toggle-") + key);
    auto *card = screen.findChild<ShoppingEntryCard *>(QStringLiteral("shopping-entry-") + key);
    for (auto _ : state) {
        const bool checked = card->entry().isChecked;
        QElapsedTimer timer;
        timer.start();
        const QPointF centre = QRectF(toggle->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, toggle->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(toggle, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, toggle->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(toggle, &release);
        waitFor(model, [&] { return card->entry().isChecked != checked && !model->isBusy(); });
        screen.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ToggleOn300LineListToRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);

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
