#include "storage/appinitializer.h"

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

std::vector<fs::path> AppInitializer::applicationFolders()
{
    return {"User Data", "Saved Configs", "Restored Configs", "User Configs", "Reference Config"};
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
            std::string("Помилка файлової системи при перевірці/створенні папок: ") +
            error.what());
    } catch (...) {
        throw std::runtime_error("Невідома помилка під час перевірки/створення папок.");
    }
}
