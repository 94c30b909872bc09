// One keystroke in a minute field of the timing plan sheet to the repainted
// preview: the text goes in, the draft schedule is built again, the preview's
// rows take their new texts and the sheet paints (offscreen). Goal: < 16 ms.
#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "support/bench_support.h"
#include "support/fake_timing_plan_repository.h"
#include "support/planner_bench_support.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/planner/widgets/timing_plan_sheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QCoreApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

void BM_KeystrokeToRepaintedPreview(benchmark::State &state)
{
    QWidget host;
    host.resize(1280, 900);
    host.show();
    const LocalizedText title({{QStringLiteral("en"), QStringLiteral("Ribs")}}, QStringLiteral("en"));
    const TimingPlanSheetViewModel::Dependencies dependencies{std::make_shared<FakeTimingPlanRepository>(),
                                                              std::make_shared<QuietPlanReminders>(),
                                                              std::make_shared<SystemClock>()};
    auto *sheet = new TimingPlanSheet(&host, QStringLiteral("recipe-1"), title, dependencies);
    sheet->open();
    while (sheet->viewModel()->isLoading()) {
        QCoreApplication::processEvents();
    }
    auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("timing-plan-cooking-maximum"));
    field->setFocus();
    field->setText(QStringLiteral("4"));
    int digit = 0;
    for (auto _ : state) {
        // One keystroke each time: "4" becomes "40" … "49", and back to "4".
        const bool erase = field->text().size() > 1;
        const QString typed = erase ? QString() : QString(QChar(u'0' + digit));
        QKeyEvent press(QEvent::KeyPress, erase ? Qt::Key_Backspace : Qt::Key_0 + digit, Qt::NoModifier, typed);
        QKeyEvent release(QEvent::KeyRelease, erase ? Qt::Key_Backspace : Qt::Key_0 + digit, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
        if (!erase) {
            digit = (digit + 1) % 10;
        }
        sheet->repaint();
    }
    sheet->reject();
}
BENCHMARK(BM_KeystrokeToRepaintedPreview)->Unit(benchmark::kMillisecond);

} // namespace

PYRELLO_WIDGETS_BENCHMARK_MAIN()
