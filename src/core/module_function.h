#pragma once

#include <QFunctionPointer>
#include <QString>

// The file `fileName` in the running executable's folder, where the app's
// modules (pyrello_network.so and the others) are installed beside it.
QString moduleBesideApp(const QString &fileName);

// The address of the function `symbol` of the module at `modulePath`. The
// module is loaded by that full path on the first call and never unloaded
// (the code handed out lives in it); later calls find it loaded. Throws
// StateError with the loader's message when the module cannot be loaded or
// has no such function. Safe to call from any thread.
QFunctionPointer moduleFunction(const QString &modulePath, const char *symbol);

template<typename Function>
Function moduleFunction(const QString &modulePath, const char *symbol)
{
    return reinterpret_cast<Function>(moduleFunction(modulePath, symbol));
}
