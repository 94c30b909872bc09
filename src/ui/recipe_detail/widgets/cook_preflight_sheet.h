#pragma once

#include "domain/models/cook_preflight_item.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/recipe_detail/widgets/recipe_detail_sheets.h"

#include <QString>

#include <map>
#include <memory>

class CardFrame;
class CircularProgress;
class CookPreflightMark;
class CookPreflightRepository;
class CookPreflightViewModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class PreflightItemRow;

// The checklist before a cook, a bottom sheet nearly the window's height:
// the five confirmations of one recipe, kept in the store as they are
// checked, and the start button, which clears the checklist and closes the
// sheet accepted only when all five are checked and the clear succeeded.
// Cancel, Escape or a press beside the sheet close it rejected.
//
// Keys: "cook-preflight-sheet", "cook-preflight-loading", "cook-preflight-error"
// (with "cook-preflight-retry"), "cook-preflight-checklist",
// "cook-preflight-counter", "cook-preflight-item-<storage key>",
// "cook-preflight-save-error", "cook-preflight-start", "cook-preflight-cancel".
class CookPreflightSheet : public ModalOverlay
{
    Q_OBJECT
public:
    static constexpr int columnMaxWidth = 760;
    static constexpr qreal heightShare = 0.92;

    CookPreflightSheet(QWidget *context, std::shared_ptr<CookPreflightRepository> repository, QString recipeId);
    ~CookPreflightSheet() override;

    CookPreflightViewModel *viewModel() const { return _model; }

    // The start button's action: clears the checklist and, when that worked
    // and the sheet is still open, closes it accepted.
    QCoro::Task<> start();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void update();
    void retranslate();

    CookPreflightViewModel *_model = nullptr;
    QStackedWidget *_pages = nullptr;
    QWidget *_loading = nullptr;
    QWidget *_error = nullptr;
    QLabel *_errorTitle = nullptr;
    QLabel *_errorText = nullptr;
    QPushButton *_retry = nullptr;
    QWidget *_checklist = nullptr;
    QLabel *_title = nullptr;
    QLabel *_instruction = nullptr;
    QLabel *_counter = nullptr;
    std::map<CookPreflightItem, PreflightItemRow *> _rows;
    QLabel *_disclaimer = nullptr;
    QLabel *_saveError = nullptr;
    QPushButton *_start = nullptr;
    CircularProgress *_startProgress = nullptr;
    QPushButton *_cancel = nullptr;
};

// Shows the sheet over the screen that asks; the recipe detail's way to the checklist.
class CookPreflightSheetPresenter final : public CookPreflightPresenter
{
public:
    explicit CookPreflightSheetPresenter(std::shared_ptr<CookPreflightRepository> repository);

    QCoro::Task<bool> showCookPreflight(QWidget *context, QString recipeId) override;

private:
    std::shared_ptr<CookPreflightRepository> _repository;
};
