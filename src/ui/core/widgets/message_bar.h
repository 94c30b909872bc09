#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

// The height a message takes at the bottom of its host while it shows, from
// the host's bottom edge to a margin above the message (0 when none shows),
// kept as this dynamic property of the host: what is drawn over the whole
// host, as a modal surface is, keeps clear of it and follows its changes.
inline constexpr char messageBarHeightProperty[] = "messageBarHeight";
class QPushButton;
class QPropertyAnimation;
class QTimer;

// A floating message bar (snackbar): a short text in inverse surface at the
// bottom centre of its host, with an optional action, gone after a while or
// when dismissed. One per host: a new message replaces the shown one.
//
// A message never covers the page's controls: while it shows, the page
// makes room for it (the host's contents end above it, or, over a bottom
// navigation bar, the page above the bar does), and gets it back when the
// message goes. When the message held the keyboard focus (its action), the
// focus goes back to the control that had it before, or else to the first
// control of the page.
class MessageBar : public QWidget
{
    Q_OBJECT
public:
    // Shows `text` over `host`. `durationMs` 0 keeps it until dismissed; a
    // negative value takes the theme's duration. `bottomInset` lifts it above
    // a bottom bar of the host; it always stands above the host's bottom
    // navigation bar while one shows.
    static MessageBar *showMessage(QWidget *host, const QString &text, const QString &actionText = {},
                                   int durationMs = -1, int bottomInset = 0);
    ~MessageBar() override;

    // The bar shown over `host`, if any.
    static MessageBar *current(QWidget *host);

    // A message never sits over a control the person is about to use: when
    // the bar shown over `control`'s window covers it, the page around the
    // control scrolls it up clear of the bar, once the page has laid out
    // what it holds now.
    static void keepClear(QWidget *control);

    QString text() const;
    QPushButton *actionButton() const { return _action; }

    void dismiss();

Q_SIGNALS:
    void actionTriggered();
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    MessageBar(QWidget *host, const QString &text, const QString &actionText, int bottomInset);

    QPoint restingPosition() const;
    void place();
    // Makes the page leave `room` free at its bottom (0 gives it back).
    void makeRoom(int room);
    void giveFocusBack();

    QPointer<QWidget> _host;
    QLabel *_label = nullptr;
    QPushButton *_action = nullptr;
    QTimer *_timer = nullptr;
    QPropertyAnimation *_animation = nullptr;
    QPointer<QWidget> _focusBefore;
    int _bottomInset = 0;
    bool _dismissing = false;
};
