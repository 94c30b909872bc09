#pragma once

class QFileDialog;
class QWidget;

// The one way the app makes a file dialog: the toolkit's own dialog, never the
// platform's (a desktop's dialog runs inside this process too), telling each
// entry's kind and icon by its name and by what the file system says of it.
// It opens none of the files it lists: closing any descriptor of a file drops
// every record lock the process holds on it, and SQLite's locks on the
// database and its journal, in the Documents folder the export's dialog opens
// on, are what keep another process from removing the journal under the app.
// The caller owns the dialog (await it through AwaitedDialog).
QFileDialog *makeFileDialog(QWidget *parent);
