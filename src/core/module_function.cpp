/*
 * Finds functions by name in modules that are loaded while the program runs.
 */
#include "core/module_function.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QString moduleBesideApp(const QString &fileName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
}

QFunctionPointer moduleFunction(const QString &modulePath, const char *symbol)
{
    QLibrary module(modulePath);
    // Set before resolve(), which loads the module, so that the hint already holds for that load.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    const QFunctionPointer function = module.resolve(symbol);
    if (!function) {
        const QString name = QFileInfo(modulePath).fileName();
        throw StateError(QStringLiteral("The module %1 could not be loaded: %2").arg(name, module.errorString()));
    }
    return function;
}
