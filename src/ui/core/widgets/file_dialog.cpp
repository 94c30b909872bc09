#include "ui/core/widgets/file_dialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// The toolkit's own provider reads a file's first bytes to tell its kind
// when the name does not settle it; this one never reads a file.
class NameOnlyFileIconProvider final : public QFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot()) {
            return icon(Drive);
        }
        if (info.isDir()) {
            return icon(Folder);
        }
        const QIcon themed = QIcon::fromTheme(kindOf(info).iconName());
        return themed.isNull() ? icon(File) : themed;
    }

    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile()) {
            return QFileIconProvider::type(info); // a folder, a drive, a link or another entry: by the file system
        }
        const QMimeType kind = kindOf(info);
        return kind.comment().isEmpty() ? kind.name() : kind.comment();
    }

private:
    QMimeType kindOf(const QFileInfo &info) const
    {
        return _kinds.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }

    QMimeDatabase _kinds;
};

QAbstractFileIconProvider *nameOnlyFileIconProvider()
{
    // Lives as long as the process: a dialog's file system model may still
    // ask it from its helper thread while the dialog goes.
    static auto *provider = new NameOnlyFileIconProvider;
    return provider;
}

} // namespace

QFileDialog *makeFileDialog(QWidget *parent)
{
    // The toolkit asks the platform for a dialog of its own while it builds
    // the widget unless told not to; the attribute only stands for that.
    const bool platformDialogsOff = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    auto *dialog = new QFileDialog(parent);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, platformDialogsOff);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setIconProvider(nameOnlyFileIconProvider());
    return dialog;
}
