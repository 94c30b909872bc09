#pragma once

#include "domain/models/grill_event.h"
#include "domain/models/grill_event_sync.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/planner/view_models/grill_event_conflicts_view_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFrame>
#include <QString>

#include <optional>

class QBoxLayout;

// The name a conflict goes by: the local event's, else the remote event's,
// else "Deleted on this side".
QString grillEventConflictName(const GrillEventConflict &conflict);

// One side of a conflict: its title, then the event's name, serving time,
// recipe and zone counts and grills (or "Deleted on this side" when it is
// marked deleted or missing), then when it changed.
class GrillEventVersionPanel : public QFrame
{
    Q_OBJECT
public:
    GrillEventVersionPanel(const QString &title, const std::optional<GrillEvent> &event, const QDateTime &changedAt,
                           bool deleted, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Shows both versions of a conflicting event, side by side when the dialog
// is at least 560 wide, and ends with the user's choice: KeepLocalCode,
// UseRemoteCode, or Rejected when cancelled.
class GrillEventConflictComparisonDialog : public ModalOverlay
{
    Q_OBJECT
public:
    static constexpr int KeepLocalCode = 10;
    static constexpr int UseRemoteCode = 11;

    GrillEventConflictComparisonDialog(QWidget *context, const GrillEventConflict &conflict);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrangePanels();

    QBoxLayout *_panels = nullptr;
    QBoxLayout *_actions = nullptr;
};

// The comparison dialog over `context`'s window; none when cancelled or dismissed.
QCoro::Task<std::optional<GrillEventConflictChoice>> compareGrillEventVersions(QWidget *context,
                                                                               GrillEventConflict conflict);
// Asks to confirm `choice`; true only for "Confirm choice".
QCoro::Task<bool> confirmGrillEventConflictChoice(QWidget *context, GrillEventConflictChoice choice);
