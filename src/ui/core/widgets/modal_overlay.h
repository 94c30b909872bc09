#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class FocusPlace;
class QKeyEvent;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A modal surface drawn inside the window over a scrim: a bottom sheet
// (anchored at the bottom edge, with a drag handle) or a centred dialog.
// Content goes into body(); it scrolls when the window is too short for it.
// A press on the scrim or Escape rejects; the owner closes it with done().
//
// It is a child of the window rather than a window of its own, so it moves
// and resizes with the window and shows in a grab of it. While it shows, the
// keyboard focus stays inside the topmost open surface: Tab and Backtab wrap
// around its controls instead of reaching the page behind. Await it through
// AwaitedDialog; never exec().
class ModalOverlay : public QDialog
{
    Q_OBJECT
public:
    enum class Placement { BottomSheet, Centered };

    // Over `context`'s window. `maxWidth` bounds the panel.
    ModalOverlay(QWidget *context, Placement placement, int maxWidth);
    ~ModalOverlay() override;

    QWidget *body() const { return _body; }
    QVBoxLayout *bodyLayout() const { return _bodyLayout; }
    // The panel that holds the content, placed inside the scrim.
    QWidget *panel() const { return _panel; }

    // The control that takes the keyboard focus when the surface shows (its
    // first control in reading order when none is set, once there is one),
    // showing it until the pointer is used. When the surface closes, the
    // focus goes back to the control that had it before, while that can take
    // it, or to the control of the same name that took its place.
    void setInitialFocus(QWidget *widget) { _initialFocus = widget; }

protected:
    // Runs `change`, which may add, drop or move content anywhere in the
    // body, and keeps `anchor` (the control that made the change) where it
    // stood: under the pointer, with its focus. A centred panel grows and
    // shrinks from where it stands and moves only as far as that keeps the
    // anchor; the rest the view scrolls. Where the body is too short for
    // that, room is kept free at its end or its start, no more than that
    // takes and only until the person scrolls away from it. An anchor out of
    // view stays out of view: nothing is kept for it.
    void keepInPlace(QWidget *anchor, const std::function<void()> &change);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Once shown, the surface gives the focus to the control it starts on
    // (see setInitialFocus()): after the dialog's own showing, which would
    // hand it to the default button, wherever that stands.
    void setVisible(bool visible) override;
    void hideEvent(QHideEvent *event) override;
    // Return and Enter that no control took press the default button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The button made the default (setDefault). Qt clears that mark when
    // another button that had the focus, or the default itself, loses it
    // inside a dialog that is not a window of its own; the surface keeps it.
    QPushButton *defaultButton();
    void place();
    void keepFocusInside(QWidget *focused, Qt::FocusReason reason);
    void startOnFirstControl();
    bool pressDefaultButton(QWidget *focused, const QKeyEvent *key);
    void leaveStack();
    // Lays out now what the surface holds, rather than on the next turns of
    // the event loop.
    void layOutSurface();
    // Keeps `above` and `below` free at the body's start and end, beyond
    // what it holds.
    void setRoom(int above, int below);
    // Gives back the room kept as far as the view shows the same.
    void releaseRoom();

    Placement _placement;
    int _maxWidth;
    QPointer<QWidget> _host;
    QWidget *_panel = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_body = nullptr;
    QVBoxLayout *_bodyLayout = nullptr;
    QPointer<QWidget> _initialFocus;
    QPointer<QPushButton> _defaultButton;
    std::shared_ptr<FocusPlace> _returnPlace;
    int _roomAbove = 0;
    int _roomBelow = 0;
    bool _settingRoom = false;
    // Where a centred panel keeps its top once a change was made in it (see
    // keepInPlace()); until the window's size changes.
    std::optional<int> _heldTop;
};

// Turns a dialog's end, or its destruction while open, into one signal.
class DialogEndWatch : public QObject
{
    Q_OBJECT
public:
    explicit DialogEndWatch(QDialog *dialog);

Q_SIGNALS:
    void ended(int result);
};

namespace dialog_detail {
// Opens `dialog` and completes when it ends, with its result (Rejected when
// it is destroyed while open). Only AwaitedDialog calls it.
QCoro::Task<int> openUntilEnded(QDialog *dialog);
} // namespace dialog_detail

// The one way to await a dialog, sheet or picker: the awaiting code owns it.
//
//     AwaitedDialog<ModalOverlay> picker(new ModalOverlay(...));
//     const int result = co_await picker.open();
//     if (!picker || result != QDialog::Accepted) { co_return ...; }
//     read picker's fields
//
// The dialog is never deleted on close (WA_DeleteOnClose is cleared: closing
// would post its deletion ahead of the resumption, and on a running event
// loop the dialog and what it holds would be gone when the awaiting code
// reads them). It lives until the owner goes out of scope, on every path, and
// is then hidden and deleted with deleteLater. A dialog destroyed while open
// (its window closing) ends the wait as Rejected and tests false.
template<typename Dialog>
class AwaitedDialog
{
public:
    explicit AwaitedDialog(Dialog *dialog)
        : _dialog(dialog)
    {
        if (dialog) {
            dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        }
    }
    ~AwaitedDialog()
    {
        if (_dialog) {
            _dialog->hide();
            _dialog->deleteLater();
        }
    }
    AwaitedDialog(const AwaitedDialog &) = delete;
    AwaitedDialog &operator=(const AwaitedDialog &) = delete;

    // Opens the dialog and completes with its result when it ends.
    QCoro::Task<int> open()
    {
        if (_dialog) {
            _dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        return dialog_detail::openUntilEnded(_dialog.data());
    }

    Dialog *get() const { return _dialog.data(); }
    Dialog *operator->() const { return _dialog.data(); }
    explicit operator bool() const { return !_dialog.isNull(); }

private:
    QPointer<Dialog> _dialog;
};

// What the confirming action of a question does.
enum class ConfirmedAction {
    // Removes, discards or replaces something (a plan, a folder, the cook
    // under way): the question opens on Cancel, which Return presses, so the
    // key that asked it, pressed again, keeps everything.
    Removes,
    // Keeps what there is or settles a choice (a cook finished into its log,
    // one of two versions of an event chosen): it opens on the confirming
    // action.
    Keeps,
};

// A centred question with a title, a line of text and two actions; each
// name is the objectName of its widget.
struct ConfirmationTexts
{
    QString dialogName;
    QString title;
    QString text;
    QString cancelName;
    QString cancel;
    QString confirmName;
    QString confirm;
    ConfirmedAction action = ConfirmedAction::Removes;
};

// Asks `texts` over `parent` in a centred overlay `width` wide; true when the
// confirming action was chosen. It opens on the action its answer decides
// (see ConfirmedAction), which Return presses; Escape cancels.
QCoro::Task<bool> confirmInOverlay(QWidget *parent, ConfirmationTexts texts, int width);
