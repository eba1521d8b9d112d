// The validator on any bytes handed to it as a file.
#include "fuzzsupport.h"
#include "validation/filevalidator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::silenceDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file =
        fuzzsupport::writeScratchFile("preferences.xml", fuzzsupport::bytesOf(data, size));
    FileValidator().validateFile(file);
    return 0;
}
