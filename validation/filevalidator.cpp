#include "validation/filevalidator.h"

ValidationResult FileValidator::validateFile(const std::filesystem::path& path) const
{
    ValidationResult result;
    (void)path;
    return result;
}

bool FileValidator::checkXmlWellFormed(const std::filesystem::path& path,
                                       pugi::xml_document& document, std::string& message) const
{
    (void)path;
    (void)document;
    message.clear();
    return false;
}

bool FileValidator::checkStructure(const pugi::xml_document& document, std::string& message) const
{
    (void)document;
    message.clear();
    return false;
}

std::vector<std::string> FileValidator::checkValues(const pugi::xml_document& document) const
{
    (void)document;
    return {};
}
