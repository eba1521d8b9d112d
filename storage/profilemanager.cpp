#include "storage/profilemanager.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "storage/pathtext.h"
#include "storage/safewrite.h"

namespace fs = std::filesystem;

ProfileManager::ProfileManager() : folder_("User Data"), file_(folder_ / "userdata.txt") {}

void ProfileManager::setName(const std::string& name)
{
    try {
        if (!fs::exists(folder_))
            fs::create_directories(folder_);
    } catch (const fs::filesystem_error& error) {
        throw std::runtime_error(
            std::string("Помилка файлової системи при збереженні імені: ") + error.what());
    } catch (...) {
        throw std::runtime_error("Невідома помилка під час збереження імені.");
    }

    try {
        writeFileReplacing(file_, name);
    } catch (const fs::filesystem_error& error) {
        std::cerr << "ProfileManager: " << error.what() << std::endl;
        throw std::runtime_error("Не вдалося відкрити файл " + pathToUtf8(file_) + " для запису.");
    } catch (...) {
        throw std::runtime_error("Невідома помилка під час збереження імені.");
    }
}

std::string ProfileManager::loadNameFromFile() const
{
    const fs::file_status status = fs::status(file_);
    if (!fs::exists(status))
        return {};

    // A folder opens as a stream on some systems and then reads as empty; it is no nickname file.
    std::ifstream in;
    if (!fs::is_directory(status))
        in.open(file_);
    if (!in.is_open())
        throw std::runtime_error("Не вдалося відкрити файл " + pathToUtf8(file_) + " для читання.");

    std::string line;
    std::getline(in, line);
    // A file saved by a Windows editor and read elsewhere still ends its line with CR LF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}
