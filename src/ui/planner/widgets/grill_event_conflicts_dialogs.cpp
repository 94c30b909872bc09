/*
 * Shows the two versions of an event that was changed in two places and asks which one to keep.
 * compareGrillEventVersions() opens the comparison, where each version is drawn as a
 * GrillEventVersionPanel, and turns the dialog's result code into a choice or none.
 * confirmGrillEventConflictChoice() then puts that choice to the user once more. Both only report
 * the answer; applying it is left to the caller. The comparison dialog watches the width of its
 * panel and switches between a side-by-side and a stacked arrangement.
 */
#include "ui/planner/widgets/grill_event_conflicts_dialogs.h"

#include "l10n/time_of_day.h"
#include "ui/core/themes/app_theme.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/planner/texts/grill_event_conflicts_texts.h"
#include "ui/planner/widgets/planner_controls.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QEvent>

namespace t = texts::grill_event_conflicts;

namespace {

// Widths in pixels: the comparison grows to at most 720, its versions stand side by side from 560
// on, and the confirmation is given 480.
constexpr int comparisonMaxWidth = 720;
constexpr int sideBySideWidth = 560;
constexpr int confirmationWidth = 480;

QString timeOfDay(const QDateTime &local)
{
    // The conflict dialog shows the language's own time format.
    return time_of_day::format(local, time_of_day::Clock::Language);
}

// A serving time gives the medium date, a change time the short one.
QString formatDateTime(const QDateTime &utc, PlannerDateStyle style)
{
    // Events and conflicts carry UTC times. The conversion comes before the date is taken, because
    // the local date can differ from the UTC date near midnight.
    const QDateTime local = utc.toLocalTime();
    return plannerDate(local.date(), style) + QStringLiteral(" · ") + timeOfDay(local);
}

QLabel *panelLine(QWidget *parent, const QString &text, TextStyle style, TextTone tone = TextTone::Normal)
{
    QLabel *label = wrappingLabel(parent, style, tone);
    label->setText(text);
    return label;
}

} // namespace

QString grillEventConflictName(const GrillEventConflict &conflict)
{
    // The local name wins when both sides have one, so an event renamed elsewhere still appears
    // under the name known here. With neither side present, the text for a deleted event stands
    // in.
    if (conflict.local) {
        return conflict.local->name();
    }
    if (conflict.remote) {
        return conflict.remote->name();
    }
    return localized(t::deletedOnThisSide);
}

GrillEventVersionPanel::GrillEventVersionPanel(const QString &title, const std::optional<GrillEvent> &event,
                                               const QDateTime &changedAt, bool deleted, QWidget *parent)
    : QFrame(parent)
{
    const ThemeMetrics &m = appTheme().metrics;
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.spaceL, m.spaceL, m.spaceL, m.spaceL);
    layout->setSpacing(m.spaceXs);
    layout->addWidget(panelLine(this, title, TextStyle::TitleMedium, TextTone::Primary));
    layout->addSpacing(m.spaceXs);
    // The deleted flag outweighs an event that is still supplied, and a missing event is shown as
    // deleted even without the flag. Past this test the event can be dereferenced.
    if (deleted || !event) {
        layout->addWidget(panelLine(this, localized(t::deletedOnThisSide), TextStyle::BodyLarge, TextTone::Error));
    } else {
        layout->addWidget(panelLine(this, event->name(), TextStyle::BodyLarge));
        layout->addWidget(panelLine(this, formatDateTime(event->servingAtUtc(), PlannerDateStyle::Medium), TextStyle::BodyMedium));
        layout->addWidget(panelLine(this, localizedCount(t::recipes, event->recipeIds().size()),
                                    TextStyle::BodyMedium));
        layout->addWidget(
            panelLine(this, localizedCount(t::zones, event->cookingCapacity()), TextStyle::BodyMedium));
        // An event without grills gets no line at all, rather than a label with nothing after it.
        if (!event->grills().empty()) {
            QStringList names;
            for (const GrillEventGrill &grill : event->grills()) {
                names << grill.name();
            }
            layout->addWidget(panelLine(this, localized(t::grills) + names.join(QStringLiteral(", ")),
                                        TextStyle::BodyMedium));
        }
    }
    // The stretch takes up spare height and pushes the change time to the bottom. Two panels of
    // equal height side by side thus show their change times at the same level, even if one lists
    // fewer details.
    layout->addStretch(1);
    layout->addSpacing(m.spaceS);
    layout->addWidget(panelLine(this, localized(t::changed) + formatDateTime(changedAt, PlannerDateStyle::Short), TextStyle::BodySmall,
                                TextTone::Variant));
}

void GrillEventVersionPanel::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A pen 1 pixel wide is centred on its path, so the path is inset by half a pixel. For a width
    // of 300 it runs from 0.5 to 299.5, and the outline fills the outermost pixels without being
    // cut off.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    // The fill comes first; drawn later, it would cover the inner half of the outline.
    painter.fillPath(path, theme.colors.surfaceContainerLow);
    painter.setPen(QPen(theme.colors.outlineVariant, 1));
    painter.drawPath(path);
}

GrillEventConflictComparisonDialog::GrillEventConflictComparisonDialog(QWidget *context,
                                                                       const GrillEventConflict &conflict)
    : ModalOverlay(context, Placement::Centered, comparisonMaxWidth)
{
    setObjectName(QStringLiteral("grill-event-conflict-comparison"));
    const ThemeMetrics &m = appTheme().metrics;
    QVBoxLayout *layout = bodyLayout();
    layout->addWidget(panelLine(body(), localized(t::comparisonTitle), TextStyle::HeadlineSmall));
    layout->addSpacing(m.spaceS);
    layout->addWidget(panelLine(body(), localized(t::comparisonText), TextStyle::BodyMedium, TextTone::Variant));
    layout->addSpacing(m.spaceL);

    // A missing local event shows as deleted; the local side is never marked so.
    const QDateTime localChanged = conflict.local ? conflict.local->updatedAtUtc() : conflict.changedAt;
    auto *mine = new GrillEventVersionPanel(localized(t::myVersion), conflict.local, localChanged, false, body());
    mine->setObjectName(QStringLiteral("grill-event-conflict-local-version"));
    auto *theirs = new GrillEventVersionPanel(localized(t::otherDeviceVersion), conflict.remote, conflict.changedAt,
                                              conflict.remoteDeleted, body());
    theirs->setObjectName(QStringLiteral("grill-event-conflict-remote-version"));
    _panels = new QBoxLayout(QBoxLayout::LeftToRight);
    _panels->setSpacing(m.spaceM);
    // Equal stretch factors share the width evenly between the two versions; arrangePanels() takes
    // them away when the panels are stacked.
    _panels->addWidget(mine, 1);
    _panels->addWidget(theirs, 1);
    layout->addLayout(_panels);
    layout->addSpacing(m.spaceXl);

    // In a narrow dialog the actions stand one under the other at the end.
    auto *actions = new QBoxLayout(QBoxLayout::LeftToRight);
    _actions = actions;
    actions->setSpacing(m.spaceS);
    // The leading stretch pushes the buttons to the right end of the row.
    actions->addStretch(1);
    auto *cancel = new QPushButton(localized(t::cancel), body());
    cancel->setObjectName(QStringLiteral("grill-event-conflict-comparison-cancel"));
    cancel->setProperty("buttonStyle", QStringLiteral("text"));
    auto *useRemote = new QPushButton(localized(t::useRemote), body());
    useRemote->setObjectName(QStringLiteral("grill-event-conflict-use-remote"));
    useRemote->setProperty("buttonStyle", QStringLiteral("outlined"));
    auto *keepLocal = new QPushButton(localized(t::keepLocal), body());
    keepLocal->setObjectName(QStringLiteral("grill-event-conflict-keep-local"));
    keepLocal->setProperty("buttonStyle", QStringLiteral("tonal"));
    // Keeping the local version is both the default button and the initial focus, so pressing
    // Enter straight away does not discard local changes.
    keepLocal->setDefault(true);
    actions->addWidget(cancel, 0, Qt::AlignRight);
    actions->addWidget(useRemote, 0, Qt::AlignRight);
    actions->addWidget(keepLocal, 0, Qt::AlignRight);
    layout->addLayout(actions);
    // Cancel ends with QDialog's rejected result, while the other two buttons end with codes of
    // their own; compareGrillEventVersions() tells them apart by these.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(useRemote, &QPushButton::clicked, this, [this] { done(UseRemoteCode); });
    connect(keepLocal, &QPushButton::clicked, this, [this] { done(KeepLocalCode); });
    setInitialFocus(keepLocal);
    // The filter sits on the panel, since its width decides the arrangement. It is installed last
    // because arrangePanels() uses _panels and _actions, which must exist by then.
    panel()->installEventFilter(this);
}

bool GrillEventConflictComparisonDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == panel() && event->type() == QEvent::Resize) {
        arrangePanels();
    }
    // The resize is only observed, not consumed: every event still goes on to the base class.
    return ModalOverlay::eventFilter(watched, event);
}

void GrillEventConflictComparisonDialog::arrangePanels()
{
    // The limit itself counts as wide: at 560 the versions stand side by side, at 559 one above
    // the other.
    const bool wide = panel()->width() >= sideBySideWidth;
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Resizes that stay on the same side of the limit change nothing, so dragging a window does
    // not rebuild the layout at each step.
    if (_panels->direction() != direction) {
        // Side by side the two panels share one height; stacked each keeps its own.
        _panels->setDirection(direction);
        _panels->setStretch(0, wide ? 1 : 0);
        _panels->setStretch(1, wide ? 1 : 0);
        // The buttons turn together with the versions, so one width decides both.
        _actions->setDirection(direction);
    }
}

QCoro::Task<std::optional<GrillEventConflictChoice>> compareGrillEventVersions(QWidget *context,
                                                                               GrillEventConflict conflict)
{
    // The conflict is taken by value, so the coroutine has its own copy however long the dialog
    // stays open.
    AwaitedDialog dialog(new GrillEventConflictComparisonDialog(context, conflict));
    const int result = co_await dialog.open();
    switch (result) {
    case GrillEventConflictComparisonDialog::KeepLocalCode:
        co_return GrillEventConflictChoice::KeepLocal;
    case GrillEventConflictComparisonDialog::UseRemoteCode:
        co_return GrillEventConflictChoice::UseRemote;
    // Every other result, such as the Cancel button or the Escape key, means that no choice was
    // made.
    default:
        co_return std::nullopt;
    }
}

QCoro::Task<bool> confirmGrillEventConflictChoice(QWidget *context, GrillEventConflictChoice choice)
{
    // The choice affects the title and the text alone; the button labels are the same for both.
    const bool keep = choice == GrillEventConflictChoice::KeepLocal;
    // The members are filled by position and nearly all are strings, so their order has to follow
    // the declaration: two swapped texts would still compile.
    ConfirmationTexts texts{
        QStringLiteral("grill-event-conflict-confirmation"),
        localized(keep ? t::keepLocalTitle : t::useRemoteTitle),
        localized(keep ? t::keepLocalText : t::useRemoteText),
        QStringLiteral("grill-event-conflict-confirm-cancel"),
        localized(t::cancel),
        QStringLiteral("grill-event-conflict-confirm"),
        localized(t::confirmChoice),
        ConfirmedAction::Keeps,
    };
    const bool confirmed = co_await confirmInOverlay(context, std::move(texts), confirmationWidth);
    co_return confirmed;
}
