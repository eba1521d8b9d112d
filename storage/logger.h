#pragma once

#include <string>

// Appends one line per operation to "User Data/logs.txt". Never throws: trouble while logging is
// reported on standard error and the line is dropped.
class Logger
{
public:
    void logOperation(const std::string& operation, bool success, const std::string& details);
};
