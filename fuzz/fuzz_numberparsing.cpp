// Whole-text number parsing on any text.
#include "fuzzsupport.h"
#include "validation/numberparsing.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The parsers get a terminated copy, because the fuzzer's data has no closing zero; they see
    // it up to its first zero byte.
    const std::string text(fuzzsupport::bytesOf(data, size));
    int whole = 0;
    tryParseInt(text.c_str(), whole);
    float decimal = 0;
    tryParseFloat(text.c_str(), decimal);
    return 0;
}
