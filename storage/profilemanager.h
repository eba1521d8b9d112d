#pragma once

#include <filesystem>
#include <string>

// Keeps the player's nickname in "User Data/userdata.txt".
class ProfileManager
{
public:
    ProfileManager();

    // Stores the name (UTF-8), replacing any earlier one. Throws std::runtime_error with a
    // Ukrainian message on failure; the earlier name then stays.
    void setName(const std::string& name);

    // The stored name, or an empty string when none is stored. Only the first line counts.
    // Throws std::runtime_error when the file exists but cannot be read.
    std::string loadNameFromFile() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
};
