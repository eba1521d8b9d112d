// The known-settings reader on any bytes handed to it as a file.
#include "fuzzsupport.h"
#include "storage/configeditor.h"
#include "validation/filevalidator.h"

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::silenceDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file =
        fuzzsupport::writeScratchFile("preferences.xml", fuzzsupport::bytesOf(data, size));
    try {
        ConfigEditor().getFilteredSettings(file);
    } catch (const std::runtime_error&) {
        // A file the validator passes as sound must not be refused by the reader: the commands
        // validate first and read afterwards.
        const ValidationResult result = FileValidator().validateFile(file);
        if (result.xmlValid && result.structureValid)
            std::abort();
    }
    return 0;
}
