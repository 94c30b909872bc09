/*
 * Turns the failure held by a shared status into an error message and hides the widgets registered
 * with it. Construction, a status change, newly registered widgets and a language change all go
 * through apply(), which reads the status afresh each time.
 */
#include "ui/core/widgets/local_data_notice.h"

#include "core/local_data_status.h"
#include "ui/core/widgets/kit_texts.h"

#include <QEvent>

LocalDataNotice::LocalDataNotice(std::shared_ptr<LocalDataStatus> status, QWidget *parent)
    : StateMessage(StateMessage::Kind::Error, parent)
    , _status(std::move(status))
{
    setObjectName(QStringLiteral("local-data-notice"));
    // No retry: none of the causes goes away before the next start.
    setActionText(QString());
    if (_status) {
        connect(_status.get(), &LocalDataStatus::changed, this, [this] {
            apply();
            // Comes after apply(), so slots see the updated notice; the constructor's own apply()
            // emits nothing, and a cause known by then is read through showsCause().
            Q_EMIT causeShown();
        });
    }
    apply();
}

LocalDataNotice::~LocalDataNotice() = default;

bool LocalDataNotice::showsCause() const
{
    return _status && !_status->isUsable();
}

void LocalDataNotice::standInFor(const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets) {
        _replaced.append(widget);
    }
    apply();
}

void LocalDataNotice::apply()
{
    const bool shown = showsCause();
    if (shown) {
        // Dereferencing is guarded by showsCause(), which needs a status that is not usable.
        const Tr *cause = texts::kit::localDataFailureText(*_status->failure());
        setMessage(cause ? localized(*cause) : QString());
        for (const QPointer<QWidget> &widget : std::as_const(_replaced)) {
            if (widget) {
                widget->hide();
            }
        }
    }
    setVisible(shown);
}

void LocalDataNotice::changeEvent(QEvent *event)
{
    StateMessage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        apply();
    }
}
