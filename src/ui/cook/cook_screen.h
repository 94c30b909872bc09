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
class ProbeSection;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class StickyPane;
class TimerSection;
class ToneLabel;
struct AddTimerRequest;
struct TimerDraft;

// The screen of "/cook": the one active cook, step by step, with its coach
// tips, manual timers and core temperatures; or why there is none. It builds
// its CookSessionViewModel, loads it at once and again each time "/cook"
// becomes the current location (a cook started or replaced from a recipe
// shows at once), and disposes it with itself.
//
// The active cook's widgets are built when a cook first shows (not for a
// visit that finds none) and updated in place on every change of the view
// model, the ticker's seconds included; only the coach rows are made again,
// and only when the step or its tips change.
class CookScreen : public QWidget
{
    Q_OBJECT
public:
    CookScreen(CookSessionDependencies dependencies, AppLocale locale, QWidget *parent = nullptr);
    ~CookScreen() override;

    CookSessionViewModel *viewModel() const { return _viewModel; }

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
    void refreshActive();
    void reload();
    void revealCurrentStep();
    void keepClearOfPanes(QWidget *focused);
    void confirmFinish();
    void confirmDiscard();
    void askTimer(const AddTimerRequest &request);
    void addTimer(const TimerDraft &draft);

    CookSessionViewModel *_viewModel;
    qreal _textScale = 1.0;
    bool _acceptsManualReadings = false;
    bool _followsRouter = false;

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
    bool _backgroundIsDark = false;
    bool _parchmentShown = false; // the backdrop has had its parchment: it never shows without it again
};
