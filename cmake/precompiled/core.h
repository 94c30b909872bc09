// Headers most sources of the libraries without widgets include, compiled
// once per target (see PYRELLO_PRECOMPILE_HEADERS).
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>
