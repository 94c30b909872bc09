#pragma once

#include "ui/core/widgets/state_message.h"

#include <QList>
#include <QPointer>

#include <memory>

class LocalDataStatus;

// Says why the device's saved data cannot be used, in the kit's one text of
// its cause, where a screen shows that data. While the status knows a cause
// the notice shows and every widget it stands in for (what shows the saved
// data and the controls that would write it) is hidden; while the data is
// usable, or without a status, it stays hidden and leaves them alone.
class LocalDataNotice : public StateMessage
{
    Q_OBJECT
public:
    explicit LocalDataNotice(std::shared_ptr<LocalDataStatus> status, QWidget *parent = nullptr);
    ~LocalDataNotice() override;

    // Hides `widgets` while the cause shows.
    void standInFor(const QList<QWidget *> &widgets);
    // The status knows why the saved data cannot be used.
    bool showsCause() const;

Q_SIGNALS:
    // The cause became known: the screen lays out what it shows without the data.
    void causeShown();

protected:
    void changeEvent(QEvent *event) override;

private:
    void apply();

    std::shared_ptr<LocalDataStatus> _status;
    QList<QPointer<QWidget>> _replaced;
};
