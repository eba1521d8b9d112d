/*
 * Names the folders the program keeps in its working directory and creates those that are missing.
 */
#include "storage/appinitializer.h"

#include "storage/restorepoint.h"

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

std::vector<fs::path> AppInitializer::applicationFolders()
{
    return {"User Data", "Saved Configs", backupFolder().filename(), userConfigsFolder().filename(),
            "Reference Config"};
}

fs::path userConfigsFolder()
{
    // The working directory is read at each call, so a later change of it moves this folder too.
    return fs::current_path() / "User Configs";
}

void AppInitializer::checkFolders()
{
    try {
        for (const fs::path& folder : applicationFolders()) {
            // Anything already at the path, even a regular file, is left as it is.
            if (!fs::exists(fs::status(folder)))
                fs::create_directory(folder);
        }
    } catch (const fs::filesystem_error& error) {
        throw std::runtime_error(
            std::string("Помилка файлової системи при перевірці/створенні папок: ") + error.what());
    } catch (...) {
        // Exceptions of other kinds also become std::runtime_error, so callers need to catch only
        // that type.
        throw std::runtime_error("Невідома помилка під час перевірки/створення папок.");
    }
}
