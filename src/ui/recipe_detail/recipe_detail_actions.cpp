/*
 * Carries out the recipe detail's three actions as coroutines that suspend while a repository or
 * sheet works. Each takes its services by value, moves out the ones it needs and returns at once
 * if the screen or a needed service is null. Every wait goes through settle with the screen, and
 * gone() is tested before the result is used or the screen is touched again. Outcomes reach the
 * user through showMessage, or through goTo when a cook opens.
 */
#include "ui/recipe_detail/recipe_detail_actions.h"

#include "core/settle.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/shopping_list_repository.h"
#include "l10n/app_localizations.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/recipe_detail/texts/recipe_detail_texts.h"
#include "ui/recipe_detail/widgets/recipe_detail_sheets.h"

#include <QCoreApplication>
#include <QPointer>

namespace t = texts::recipe_detail;

namespace {

constexpr int replaceDialogWidth = 480;

void showMessage(QWidget *context, const QString &text)
{
    MessageBar::showMessage(context->window(), text);
}

void goTo(QWidget *context, const QString &location)
{
    // Without a router for this widget, the navigation request is dropped.
    if (Router *router = Router::of(context)) {
        router->go(location);
    }
}

// Asks whether to replace the unfinished cook titled `title`, in the app's
// own centred dialog over the dimmed page; true only for "Replace and start".
// Cancel keeps the toolkit's own label, and is the default: Return keeps the
// running cook.
QCoro::Task<bool> confirmReplace(QPointer<QWidget> context, QString title)
{
    // The texts live in the coroutine's frame, so they stay valid while the dialog is open.
    // "Cancel" is looked up in Qt's own translation context and stays in English if no translation
    // is installed.
    const ConfirmationTexts question{QString::fromLatin1(replaceDialogKey),
                               localized(t::replaceTitle),
                               t::replaceText(title),
                               QString::fromLatin1(replaceCancelKey),
                               QCoreApplication::translate("QPlatformTheme", "Cancel"),
                               QString::fromLatin1(replaceConfirmKey),
                               localized(t::replaceAndStart)};
    co_return co_await confirmInOverlay(context, question, replaceDialogWidth);
}

} // namespace

QCoro::Task<> startCook(QPointer<QWidget> screen, RecipeDetailServices services, RecipeDetail recipe)
{
    // Held as a local, the shared pointer keeps the repository alive across every suspension
    // below.
    const std::shared_ptr<CookSessionRepository> sessions = std::move(services.cookSessions);
    const std::shared_ptr<CookPreflightPresenter> preflight = std::move(services.cookPreflight);
    if (!screen || !sessions || !preflight) {
        co_return;
    }

    auto loaded = co_await settle(screen.data(), sessions->loadActiveSession());
    if (loaded.gone()) {
        co_return;
    }
    if (loaded.failed()) {
        showMessage(screen, localized(t::startFailure));
        co_return;
    }
    const std::optional<ActiveCookSession> active = loaded.take();
    // Reopening the same recipe's cook skips both the question and the checklist, and start() is
    // not called.
    if (active && active->recipeId() == recipe.id) {
        goTo(screen, routes::cook);
        co_return;
    }
    if (active) {
        const QString title = active->title().resolve(Localization::instance().locale());
        auto answered = co_await settle(screen.data(), confirmReplace(screen, title));
        // Declining leaves the running cook as it is, since nothing has been written yet.
        if (answered.gone() || !answered.take()) {
            co_return;
        }
    }

    // The checklist comes after the replace question and before start(), so abandoning it also
    // keeps the old cook.
    auto checked = co_await settle(screen.data(), preflight->showCookPreflight(screen, recipe.id));
    if (checked.gone() || !checked.take()) {
        co_return;
    }

    // The flag is true only when another recipe's cook was found and the user agreed to replace
    // it; with no active cook it is false.
    auto started = co_await settle(screen.data(), sessions->start(recipe, active.has_value()));
    if (started.gone()) {
        co_return;
    }
    if (started.failed()) {
        showMessage(screen, localized(t::startFailure));
        co_return;
    }
    goTo(screen, routes::cook);
}

QCoro::Task<> planTiming(QPointer<QWidget> screen, RecipeDetailServices services, RecipeDetail recipe)
{
    const std::shared_ptr<TimingPlanSheetPresenter> sheet = std::move(services.timingPlanSheet);
    if (!screen || !sheet) {
        co_return;
    }
    auto shown = co_await settle(screen.data(), sheet->showTimingPlanSheet(screen, std::move(recipe)));
    if (shown.gone()) {
        co_return;
    }
    // A false result, from a sheet that ended without a saved plan, shows no message.
    if (shown.take()) {
        showMessage(screen, localized(t::planSaved));
    }
}

QCoro::Task<> addToShoppingList(QPointer<QWidget> screen, RecipeDetailServices services, RecipeDetail recipe)
{
    const std::shared_ptr<ShoppingListRepository> list = std::move(services.shoppingList);
    if (!screen || !list) {
        co_return;
    }
    auto written = co_await settle(screen.data(), list->addRecipe(std::move(recipe)));
    if (written.gone()) {
        co_return;
    }
    QString message;
    if (written.failed()) {
        message = localized(t::shoppingFailure);
    } else {
        const int added = written.take();
        // A count of 3 gives the "added" text for 3; a count of 0 is still a success, but gets its
        // own text.
        message = added != 0 ? t::shoppingAdded(added) : localized(t::shoppingNothingNew);
    }
    showMessage(screen, message);
}
