#pragma once

#include <filesystem>
#include <vector>

// Makes sure the program's own folders exist beside the working directory.
class AppInitializer
{
public:
    // Creates each missing folder, in order. Throws std::runtime_error with a Ukrainian message
    // at the first failure; folders created before it stay.
    void checkFolders();

    // The five folders, relative to the working directory, in the order they are checked.
    static std::vector<std::filesystem::path> applicationFolders();
};

// The player's own configs: the absolute "User Configs" folder of the working directory.
std::filesystem::path userConfigsFolder();
