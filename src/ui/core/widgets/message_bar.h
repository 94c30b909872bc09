#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

// The height a message takes at the bottom of its host while it shows, from
// the host's bottom edge to a margin above the message (0 when none shows),
// kept as this dynamic property of the host: what is drawn over the whole
// host, as a modal surface is, keeps clear of it and follows its changes.
inline constexpr char messageBarHeightProperty[] = "messageBarHeight";
// A part of a page that stands at the bottom of the view (a floating button,
// a bar pinned to the view's bottom edge) carries this dynamic property set
// to true: a message that would reach over it stands above it instead, and
// the part stays where it is.
inline constexpr char standsAtBottomProperty[] = "standsAtBottom";
class QPushButton;
class QPropertyAnimation;
class QTimer;

// A floating message bar (snackbar): a short text in inverse surface at the
// bottom centre of its host, with an optional action, gone after a while or
// when dismissed (a message that stays until then shows a close button;
// Escape dismisses any message that has the keyboard focus). One per host: a
// new message replaces the shown one.
//
// A message never covers the page's controls, and nothing moves as it comes
// and goes: it stands above the bottom navigation bar and above every part
// of the page that stands at the bottom of the view (see
// standsAtBottomProperty), and the scrolling views under it end above it
// while it shows (see setPageBottomRoom()), so what they show stays where it
// was. When the message held the keyboard focus (its action), the focus goes
// back to the control that had it before, or else to the first control of
// the page.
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

    // The message goes when `screen` stops showing (it is hidden or
    // deleted): a message shows only while the screen that started it does.
    void goWith(QWidget *screen);

    // Places the message over `host`'s page again, as a page of it showed,
    // went or changed size.
    static void followPage(QWidget *host);

    // A message never sits over a control the person is about to use: when
    // the bar shown over `control`'s window covers it, the page around the
    // control scrolls it up clear of the bar, once the page has laid out
    // what it holds now.
    static void keepClear(QWidget *control);

    QString text() const;
    QPushButton *actionButton() const { return _action; }
    QPushButton *closeButton() const { return _close; }

    void dismiss();

Q_SIGNALS:
    void actionTriggered();
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    MessageBar(QWidget *host, const QString &text, const QString &actionText, int bottomInset);

    QPoint restingPosition() const;
    void place();
    void giveFocusBack();

    QPointer<QWidget> _host;
    QLabel *_label = nullptr;
    QPushButton *_action = nullptr;
    QPushButton *_close = nullptr;
    QTimer *_timer = nullptr;
    QPropertyAnimation *_animation = nullptr;
    QPointer<QWidget> _focusBefore;
    QPointer<QWidget> _screen;
    int _bottomInset = 0;
    bool _dismissing = false;
    bool _placing = false;
};
