#pragma once

#include "validation/validationresult.h"

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

// The structure finding of a file without a <root> element.
inline constexpr char kMissingRootMessage[] = "Відсутній кореневий елемент <root>.";

// Checks whether a file can serve as the game's preferences file: it must parse as XML, hold
// the game's sections, and its known settings must carry plausible values. Holds no state.
class FileValidator
{
public:
    // Never throws for an ordinary failure (missing file, malformed XML, bad values): those are
    // reported in the result. A file-system error other than absence while querying the path
    // is raised as std::filesystem::filesystem_error.
    ValidationResult validateFile(const std::filesystem::path& path) const;

    // Validates the file before an operation named actionName (UTF-8) touches it and shows the
    // findings in application-modal boxes. Returns true when the operation may go ahead:
    // a clean file (announced only when showSuccess is true), or findings the user accepted.
    bool validateBeforeAction(const std::filesystem::path& filePath, const std::string& actionName,
                              bool showSuccess) const;

    // validateBeforeAction for an operation that makes the file the game's settings: a file
    // without a <root> element cannot be those, so it is refused outright as a malformed file is
    // (the critical box, its third line the structure finding), never offered as a warning.
    bool validateBeforeReplacingGameFile(const std::filesystem::path& filePath,
                                         const std::string& actionName, bool showSuccess) const;

    // The stages of validateFile.
    bool checkXmlWellFormed(const std::filesystem::path& path, pugi::xml_document& document,
                            std::string& message) const;
    bool checkStructure(const pugi::xml_document& document, std::string& message) const;
    std::vector<std::string> checkValues(const pugi::xml_document& document) const;
};
