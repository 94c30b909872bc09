#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QPropertyAnimation;
class QTimer;

// A floating message bar (snackbar): a short text in inverse surface at the
// bottom centre of its host, with an optional action, gone after a while or
// when dismissed. One per host: a new message replaces the shown one.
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

    QPointer<QWidget> _host;
    QLabel *_label = nullptr;
    QPushButton *_action = nullptr;
    QTimer *_timer = nullptr;
    QPropertyAnimation *_animation = nullptr;
    int _bottomInset = 0;
    bool _dismissing = false;
};
