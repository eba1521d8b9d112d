// The gate's message boxes: the only part of the validation module that needs Qt.
#include "validation/filevalidator.h"

bool FileValidator::validateBeforeAction(const std::filesystem::path& filePath,
                                         const std::string& actionName, bool showSuccess) const
{
    (void)filePath;
    (void)actionName;
    (void)showSuccess;
    return false;
}
