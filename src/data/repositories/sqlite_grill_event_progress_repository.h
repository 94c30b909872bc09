#pragma once

#include "data/repositories/grill_event_progress_repository.h"

#include <QObject>
#include <QString>

#include <memory>

class PyrelloDatabase;

// Step checks in the table grill_event_step_checks, per account scope. The
// store starts in the scope "anonymous"; every new scope is announced on
// accountScopeChanged (delivered directly), and each open watch rebinds its
// query to it before activateAccountScope returns.
class SqliteGrillEventProgressRepository final : public QObject,
                                                 public GrillEventProgressRepository,
                                                 public AccountScopedGrillEventProgressRepository
{
    Q_OBJECT
public:
    explicit SqliteGrillEventProgressRepository(std::shared_ptr<PyrelloDatabase> database,
                                                QString accountScope = QStringLiteral("anonymous"));
    ~SqliteGrillEventProgressRepository() override;

    const QString &accountScope() const { return _accountScope; }

    [[nodiscard]] Subscription watchCheckedStepKeys(QString eventId, QObject *context,
                                                    std::function<void(QStringList)> onKeys,
                                                    std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<> setStepChecked(QString eventId, QString stepKey, bool checked, QDateTime at) override;
    void activateAccountScope(std::optional<QString> accountScope) override;

Q_SIGNALS:
    void accountScopeChanged(const QString &accountScope);

private:
    std::shared_ptr<PyrelloDatabase> _database;
    QString _accountScope;
};
