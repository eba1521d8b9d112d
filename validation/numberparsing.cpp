#include "validation/numberparsing.h"

#include <locale>
#include <sstream>

namespace {

template <typename Number>
bool parseWhole(const char* text, Number& value)
{
    if (text == nullptr)
        return false;
    std::istringstream in(text);
    // The global locale may group digits or use a decimal comma; the file format does neither.
    in.imbue(std::locale::classic());
    Number parsed{};
    if (!(in >> parsed))
        return false;
    char rest = 0;
    if (in >> rest)
        return false;
    value = parsed;
    return true;
}

} // namespace

bool tryParseInt(const char* text, int& value)
{
    return parseWhole(text, value);
}

bool tryParseFloat(const char* text, float& value)
{
    return parseWhole(text, value);
}
