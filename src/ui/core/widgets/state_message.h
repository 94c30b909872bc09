#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class BrandNavigationIcon;

// The centred message that stands in for content: nothing to show yet
// (Empty, with an optional brand pictogram) or a failure (Error, with the
// error icon). An optional action button — Retry for errors — emits
// actionTriggered(). The owner sets the texts and relabels them on a
// language change; the retry label defaults to the kit's own "Retry".
class StateMessage : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Empty, Error };

    explicit StateMessage(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return _kind; }

    void setPictogram(const QString &iconName);
    void setTitle(const QString &title);
    void setMessage(const QString &message);
    // An empty text hides the button.
    void setActionText(const QString &text);

    QLabel *titleLabel() const { return _title; }
    QLabel *messageLabel() const { return _message; }
    QPushButton *actionButton() const { return _action; }

Q_SIGNALS:
    void actionTriggered();

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateActionIcon();

    Kind _kind;
    bool _customActionText = false;
    BrandNavigationIcon *_pictogram = nullptr;
    QVBoxLayout *_column = nullptr;
    QLabel *_title = nullptr;
    QLabel *_message = nullptr;
    QPushButton *_action = nullptr;
};
