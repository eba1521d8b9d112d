#pragma once

#include <string>
#include <vector>

// The outcome of validating one file. When xmlValid is false the later stages did not run and
// their fields keep these defaults.
struct ValidationResult
{
    bool xmlValid = false;
    std::string xmlMessage;
    bool structureValid = false;
    std::string structureMessage;
    std::vector<std::string> valueWarnings;
};
