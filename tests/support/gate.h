#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

// Holds whatever awaits passed() while closed; opening lets it all through.
// Open at first.
class Gate : public QObject
{
    Q_OBJECT
public:
    void close() { _open = false; }
    void open()
    {
        _open = true;
        Q_EMIT opened();
    }
    QCoro::Task<> passed()
    {
        if (!_open) {
            co_await qCoro(this, &Gate::opened);
        }
    }

Q_SIGNALS:
    void opened();

private:
    bool _open = true;
};
