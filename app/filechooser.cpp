/*
 * Opens the choosers for an existing backup, an existing XML file and a new one. Each has startIn
 * create the folder before the dialog opens, and returns an empty string when the player cancels.
 */
#include "app/filechooser.h"

#include "storage/pathtext.h"
#include "storage/restorepoint.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace fs = std::filesystem;

namespace {

const QString xmlFilter = QStringLiteral("XML files (*.xml)");

// Where the chooser starts, made when missing.
QString startIn(const fs::path& place, const fs::path& folder)
{
    // Missing parent folders are made too. A failure throws, and the choosers let it pass to their
    // caller.
    if (!fs::exists(folder))
        fs::create_directories(folder);
    return QString::fromStdString(pathToUtf8(place));
}

// Hides the copies named for other clients than one; folders and other files stay.
class ClientCopiesFilter : public QSortFilterProxyModel
{
public:
    ClientCopiesFilter(GameClient client, QObject* parent)
        : QSortFilterProxyModel(parent), client_(client)
    {
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // If the model is of another kind, no row is hidden. Folders are kept so that the player
        // can still move between them.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        if (!files || files->isDir(index))
            return true;
        const std::optional<BackupFileName> name =
            parseBackupFileName(files->fileName(index).toStdString());
        // A name that does not parse as a backup's says nothing of a client, so the file stays
        // visible.
        return !name || name->client == client_;
    }

private:
    GameClient client_;
};

} // namespace

QString chooseBackupOf(QWidget* parent, const fs::path& folder, const QString& caption,
                       GameClient client)
{
    // The system's own chooser takes no filter of this kind; Qt's does, with the same texts.
    QFileDialog dialog(parent, caption, startIn(folder, folder), xmlFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog is the filter's parent and deletes it.
    dialog.setProxyModel(new ClientCopiesFilter(client, &dialog));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString chooseXmlFileIn(QWidget* parent, const fs::path& folder, const QString& caption,
                        bool offerAnyFile)
{
    // Two semicolons separate the filters in Qt's list.
    return QFileDialog::getOpenFileName(parent, caption, startIn(folder, folder),
                                        offerAnyFile ? xmlFilter + QStringLiteral(";;All files (*)")
                                                     : xmlFilter);
}

QString chooseNewXmlFileIn(QWidget* parent, const fs::path& folder, const QString& suggestedName,
                           const QString& caption)
{
    // Only the folder is created; the suggested name is just filled in.
    const fs::path suggested = folder / utf8ToPath(suggestedName.toStdString());
    return QFileDialog::getSaveFileName(parent, caption, startIn(suggested, folder), xmlFilter);
}
