#pragma once

#include "domain/models/grill_event_sync.h"
#include "ui/core/widgets/card_frame.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

class CircularProgress;
class GrillEventConflictMark;
class GrillEventConflictsViewModel;
class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One conflicting event in the section: its name, a sentence saying it has
// two versions and "Review versions", which compares them, asks to confirm
// the choice, resolves it and tells how that went. The button is disabled
// while any resolution runs. Text and button stand side by side from 560
// wide while the text scale is at most 1.3, else the button sits under the
// text at the end.
class GrillEventConflictCard : public CardFrame
{
    Q_OBJECT
public:
    GrillEventConflictCard(GrillEventConflictsViewModel *viewModel, GrillEventConflict conflict,
                           QWidget *parent = nullptr);

    const GrillEventConflict &conflict() const { return _conflict; }
    void setConflict(GrillEventConflict conflict);
    // Takes the texts and the button's state from the conflict and the view model.
    void refresh();
    void setTextScale(qreal scale);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> review();
    void arrange();

    QPointer<GrillEventConflictsViewModel> _viewModel;
    GrillEventConflict _conflict;
    QBoxLayout *_layout = nullptr;
    QLabel *_name = nullptr;
    QLabel *_sentence = nullptr;
    QPushButton *_review = nullptr;
    qreal _textScale = 1.0;
};

// The planner's grill event conflicts: a card tinted in the error container
// colour with a progress indicator while the conflicts load, an error line
// when they could not be read, else a title, the count and one
// GrillEventConflictCard per conflict, newest change first. It hides itself
// (taking no space) without a view model and while the view model is ready
// with no conflict. Cards are kept by event id, so a running review survives
// every refresh of the list.
class GrillEventConflictsSection : public QWidget
{
    Q_OBJECT
public:
    // `viewModel` (may be null) is the caller's, loaded by it; it must outlive
    // the section or be destroyed with it.
    explicit GrillEventConflictsSection(GrillEventConflictsViewModel *viewModel, QWidget *parent = nullptr);

    // The text scale the cards lay out for (1 by default).
    void setTextScale(qreal scale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyVisibility();
    void reconcileCards();
    void announce(const QString &text);

    QPointer<GrillEventConflictsViewModel> _viewModel;
    CircularProgress *_progress = nullptr;
    QWidget *_failure = nullptr;
    QLabel *_failureText = nullptr;
    QWidget *_ready = nullptr;
    QLabel *_title = nullptr;
    QLabel *_count = nullptr;
    QVBoxLayout *_cardsLayout = nullptr;
    std::map<QString, GrillEventConflictCard *> _cards;
    QString _announced;
    bool _shown = true;
    qreal _textScale = 1.0;
};
