#include "app/filechooser.h"

#include "storage/pathtext.h"

#include <QFileDialog>

namespace fs = std::filesystem;

namespace {

const QString xmlFilter = QStringLiteral("XML files (*.xml)");

// Where the chooser starts, made when missing.
QString startIn(const fs::path& place, const fs::path& folder)
{
    if (!fs::exists(folder))
        fs::create_directories(folder);
    return QString::fromStdString(pathToUtf8(place));
}

} // namespace

QString chooseXmlFileIn(QWidget* parent, const fs::path& folder, const QString& caption,
                        bool offerAnyFile)
{
    return QFileDialog::getOpenFileName(parent, caption, startIn(folder, folder),
                                        offerAnyFile ? xmlFilter + QStringLiteral(";;All files (*)")
                                                     : xmlFilter);
}

QString chooseNewXmlFileIn(QWidget* parent, const fs::path& folder, const QString& suggestedName,
                           const QString& caption)
{
    const fs::path suggested = folder / utf8ToPath(suggestedName.toStdString());
    return QFileDialog::getSaveFileName(parent, caption, startIn(suggested, folder), xmlFilter);
}
