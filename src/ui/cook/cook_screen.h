#pragma once

#include "ui/cook/view_models/cook_session_view_model.h"
#include "ui/core/widgets/state_message.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class CircularProgress;
class CookCoachSection;
class CookHeader;
class NextInterventionCard;
class ProbeHistoryPersistenceControl;
class ProbeMonitor;
class ProbeSection;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class StickyPane;
class TemperatureProbeAlertNotificationService;
class TemperatureProbeHistoryRepository;
class TemperatureProbeProvider;
class TimerSection;
class ToneLabel;
struct AddTimerRequest;
struct TimerDraft;

// What the cook screen is built over: the cook's stores and notifications,
// and the probes.
class LocalDataStatus;

struct CookSessionDependencies
{
    std::shared_ptr<CookSessionRepository> sessions;
    std::shared_ptr<RecipeRepository> recipes;
    std::shared_ptr<CookTimerRepository> timers;
    std::shared_ptr<CookTimerNotificationService> timerNotifications;
    std::shared_ptr<TemperatureProbeAlertNotificationService> probeAlerts;
    std::shared_ptr<TemperatureProbeProvider> probes;
    std::shared_ptr<TemperatureProbeHistoryRepository> probeHistory; // the disabled store when none is registered
    std::shared_ptr<const Clock> clock;
    // Whether the device's saved data can be used; without it, it is taken to be.
    std::shared_ptr<LocalDataStatus> localData = nullptr;
};

// The screen of "/cook": the one active cook, step by step, with its coach
// tips, manual timers and core temperatures; or why there is none. It builds
// its CookSessionViewModel and the ProbeMonitor the view model drives, loads
// the cook at once and again each time "/cook" becomes the current location
// (a cook started or replaced from a recipe shows at once), and disposes both
// with itself.
//
// The active cook's widgets are built when a cook first shows (not for a
// visit that finds none) and updated in place: the cook's parts on every
// change of the view model, the ticker's seconds included, the probes' on
// every snapshot of the monitor (and when a cooking action starts or ends,
// which holds their buttons); only the coach rows are made again, and only
// when the step or its tips change.
class CookScreen : public QWidget
{
    Q_OBJECT
public:
    CookScreen(CookSessionDependencies dependencies, AppLocale locale, QWidget *parent = nullptr);
    ~CookScreen() override;

    CookSessionViewModel *viewModel() const { return _viewModel; }
    ProbeMonitor *probeMonitor() const { return _probeMonitor; }

    // The platform's text scale (1 at normal size); the header grows with it.
    void setTextScaleFactor(qreal factor);
    int headerHeight() const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildActiveCook();
    // A message in the page's views, centred, with one filled action.
    StateMessage *makeMessage(StateMessage::Kind kind, const QString &key);
    void refresh();
    // Loaded, with an active cook.
    bool showsActiveCook() const;
    void showNoCook();
    void showActiveCook();
    void refreshActive();
    // Shows the probe monitor's snapshot while the active cook shows; false otherwise.
    bool refreshProbes();
    void reload();
    void revealCurrentStep();
    void keepClearOfPanes(QWidget *focused);
    // Where `control`'s top stands in the active cook's view, when it is a
    // part of that page.
    std::optional<int> topInView(const QWidget *control) const;
    void confirmFinish();
    void confirmDiscard();
    void askTimer(const AddTimerRequest &request);
    void addTimer(const TimerDraft &draft);

    ProbeMonitor *_probeMonitor;
    CookSessionViewModel *_viewModel;
    qreal _textScale = 1.0;
    bool _followsRouter = false;
    // The busy flag the probes were last shown with; none while the active
    // cook is not shown.
    std::optional<bool> _probesShownBusy;

    QStackedWidget *_views = nullptr;
    QWidget *_loading = nullptr;
    StateMessage *_error = nullptr;
    StateMessage *_empty = nullptr;
    QScrollArea *_active = nullptr;

    // The active cook's parts, updated in place.
    CookHeader *_header = nullptr;
    QProgressBar *_progress = nullptr;
    QLabel *_stepLine = nullptr;
    NextInterventionCard *_intervention = nullptr;
    StickyPane *_interventionPane = nullptr;
    QWidget *_stepCard = nullptr;
    QLabel *_doThisNow = nullptr;
    QLabel *_currentStep = nullptr;
    CookCoachSection *_coach = nullptr;
    QWidget *_comingNextCard = nullptr;
    QLabel *_comingNextTitle = nullptr;
    QLabel *_comingNext = nullptr;
    TimerSection *_timers = nullptr;
    ProbeSection *_probes = nullptr;
    QLabel *_sourceNote = nullptr;
    ToneLabel *_actionError = nullptr;
    QPushButton *_previous = nullptr;
    QPushButton *_next = nullptr;
    QPushButton *_finish = nullptr;
    StickyPane *_navigationPane = nullptr;
    ProbeHistoryPersistenceControl *_persistence = nullptr;
    QPushButton *_discard = nullptr;
    bool _actionErrorShown = false;
    // The cook and step last shown: a move to another step brings it into view.
    std::optional<std::pair<QString, int>> _shownStep;

    QMetaObject::Connection _focusFollower;

    QPixmap _background;
    QString _shownSignal; // the next signal shown: its timer, state and due count
    bool _backgroundIsDark = false;
    bool _parchmentShown = false; // the backdrop has had its parchment: it never shows without it again
};
