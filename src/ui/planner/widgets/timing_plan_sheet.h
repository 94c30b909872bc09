#pragma once

#include "domain/models/recipe_detail.h"
#include "ui/core/ui/timing_plan_sheet_presenter.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/planner/view_models/timing_plan_sheet_view_model.h"

#include <array>
#include <utility>
#include <vector>

class CardFrame;
class PlannerSwitch;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The timing plan sheet of one recipe: the serving date and time, the nine
// minute estimates, the start reminder and the live back-timed preview. It
// closes accepted only after a successful save.
//
// Keys: "timing-plan-sheet", "timing-plan-error", "timing-plan-date",
// "timing-plan-time", one per minute field ("timing-plan-preparation" …),
// "timing-plan-reminder", "timing-plan-reminder-<status>",
// "timing-plan-preview", "timing-plan-save".
class TimingPlanSheet : public ModalOverlay
{
    Q_OBJECT
public:
    static constexpr int columnMaxWidth = 760;
    static constexpr int sideBySideWidth = 520;

    TimingPlanSheet(QWidget *context, QString recipeId, LocalizedText recipeTitle,
                    TimingPlanSheetViewModel::Dependencies dependencies);
    ~TimingPlanSheet() override;

    TimingPlanSheetViewModel *viewModel() const { return _model; }

    QCoro::Task<> save();

    void done(int result) override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The serving buttons stand side by side once the form is wide enough.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshPreview();
    void revealProblem();
    void retranslate();
    QCoro::Task<> chooseServingDate();
    QCoro::Task<> chooseServingTime();

    TimingPlanSheetViewModel *_model = nullptr;
    QStackedWidget *_pages = nullptr;
    QLabel *_title = nullptr;
    QLabel *_intro = nullptr;
    QLabel *_notice = nullptr;
    QLabel *_error = nullptr;
    QBoxLayout *_servingRow = nullptr;
    QPushButton *_date = nullptr;
    QPushButton *_time = nullptr;
    std::array<QLabel *, timingPlanFieldCount> _fieldLabels{};
    std::array<QLineEdit *, timingPlanFieldCount> _fields{};
    std::array<QLabel *, timingPlanFieldCount> _fieldHelp{};
    QLabel *_rangeNote = nullptr;
    PlannerSwitch *_reminder = nullptr;
    QLabel *_reminderTitle = nullptr;
    QLabel *_reminderSubtitle = nullptr;
    QLabel *_reminderNotice = nullptr;
    CardFrame *_preview = nullptr;
    QLabel *_previewTitle = nullptr;
    QGridLayout *_previewRows = nullptr;
    std::vector<std::pair<QLabel *, QLabel *>> _previewLabels;
    QPushButton *_save = nullptr;
    QLabel *_saveText = nullptr;
};

// Shows the sheet over the screen that asks: the planner's answer to the
// recipe detail's "Plan serving time".
class PlannerTimingPlanSheetPresenter final : public TimingPlanSheetPresenter
{
public:
    explicit PlannerTimingPlanSheetPresenter(TimingPlanSheetViewModel::Dependencies dependencies);

    QCoro::Task<bool> showTimingPlanSheet(QWidget *context, RecipeDetail recipe) override;

private:
    TimingPlanSheetViewModel::Dependencies _dependencies;
};

// Two times of day joined by "–" (one when both instants are equal), in
// local time; the dates are plannerDateTime's.
QString formatTimingTimeWindow(const QDateTime &first, const QDateTime &second);
