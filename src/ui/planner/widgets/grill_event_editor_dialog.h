#pragma once

#include "domain/models/text_limit.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/planner/view_models/grill_event_editor_state.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class EditorFormParts;
class QLabel;
class QLineEdit;
class QPushButton;

// The grill event editor: name, serving time, recipes, saved grills with their
// zones, heating and targets, preparation stations and the recipes' grills
// and zones. It stores nothing: Save runs the checks and closes with the
// result; Cancel, Escape or a press beside it close it with none.
//
// Keys: "grill-event-editor", "grill-event-name", "grill-event-name-counter", "grill-event-date",
// "grill-event-time", "grill-event-error", the confirm key, "grill-event-cancel"
// and the keys of every chip and field ("grill-event-grill-<id>" …).
class GrillEventEditorDialog : public ModalOverlay
{
    Q_OBJECT
public:
    static constexpr int maximumWidth = 520;
    static constexpr TextLimit nameLimit{60, TextLengthUnit::Utf16Units};
    static constexpr TextLimit stationLimit{40, TextLengthUnit::Utf16Units};

    GrillEventEditorDialog(QWidget *context, GrillEventEditorInput input);
    ~GrillEventEditorDialog() override;

    const GrillEventEditorState &state() const { return _state; }
    const std::optional<GrillEventEditorResult> &result() const { return _result; }

protected:
    void changeEvent(QEvent *event) override;

private:
    // Draws the form's changing part from the state, in place: the controls
    // drawn before stay where they are.
    void rebuild();
    void refreshFixed();
    void trySave();
    QCoro::Task<> chooseServingDate();
    QCoro::Task<> chooseServingTime();
    // Changes the state, then draws the form again around `chosen`, the
    // control that made the choice, which stays where it was.
    template<typename F>
    void change(QWidget *chosen, F edit);

    GrillEventEditorState _state;
    std::optional<GrillEventEditorResult> _result;
    QLabel *_title = nullptr;
    QLabel *_nameLabel = nullptr;
    QLineEdit *_name = nullptr;
    QLabel *_nameCounter = nullptr;
    QPushButton *_date = nullptr;
    QPushButton *_time = nullptr;
    QWidget *_form = nullptr;
    std::unique_ptr<EditorFormParts> _parts;
    QLabel *_error = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_save = nullptr;
};

// Opens the editor over `context`; the result when Save passed, else none.
QCoro::Task<std::optional<GrillEventEditorResult>> showGrillEventEditor(QWidget *context, GrillEventEditorInput input);
