// The writer: the known settings of any readable file, saved back into a copy of that file.
#include "fuzzsupport.h"
#include "storage/configeditor.h"

#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <stdexcept>
#include <unordered_map>

namespace {

// The keys of every category in order.
std::vector<std::pair<std::string, std::vector<std::string>>>
keysOf(const FilteredSettings& settings)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> keys;
    for (const auto& [category, pairs] : settings) {
        keys.emplace_back(category, std::vector<std::string>());
        for (const auto& pair : pairs)
            keys.back().second.push_back(pair.first);
    }
    return keys;
}

// Whether a value read back differs from the value saved, for a key found once in its category
// (a key found twice is written twice into the same element).
bool valueChanged(const FilteredSettings& before, const FilteredSettings& after)
{
    for (const auto& [category, pairs] : before) {
        std::unordered_map<std::string, int> uses;
        for (const auto& pair : pairs)
            ++uses[pair.first];
        const auto& readBack = after.at(category);
        for (std::size_t i = 0; i < pairs.size(); ++i)
            if (uses[pairs[i].first] == 1 && readBack[i].second != pairs[i].second)
                return true;
    }
    return false;
}

// Whether the file holds a text that the save cannot write so that it reads back the same, each
// a known loss of saving with pugixml: two texts side by side (only a comment or processing
// instruction, which are not loaded, can have stood between them) are written as one; a text
// that starts with a NUL from "&#0;" is written as nothing, so the next text takes its place; a
// carriage return from "&#13;" is written as it is, and reading turns it into a line feed.
bool hasTextTheSaveChanges(std::string_view bytes)
{
    pugi::xml_document document;
    if (!document.load_buffer(bytes.data(), bytes.size()))
        return false;
    struct Finder : pugi::xml_tree_walker
    {
        bool for_each(pugi::xml_node& node) override
        {
            if (node.type() == pugi::node_pcdata)
                found = node.next_sibling().type() == pugi::node_pcdata || *node.value() == '\0';
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                found = found || std::strchr(node.value(), '\r') != nullptr;
            return !found;
        }
        bool found = false;
    } finder;
    document.traverse(finder);
    return finder.found;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::silenceDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzzsupport::bytesOf(data, size);
    const auto original = fuzzsupport::writeScratchFile("preferences.xml", bytes);
    const ConfigEditor editor;
    FilteredSettings settings;
    try {
        settings = editor.getFilteredSettings(original);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const auto copy = fuzzsupport::writeScratchFile("copy.xml", bytes);
    // Saving what was just read into a writable file must work, and the saved file must read
    // back with the same keys and values.
    try {
        editor.saveFilteredSettings(copy, settings);
        const FilteredSettings saved = editor.getFilteredSettings(copy);
        if (!hasTextTheSaveChanges(bytes) &&
            (keysOf(saved) != keysOf(settings) || valueChanged(settings, saved)))
            std::abort();
    } catch (const std::runtime_error&) {
        std::abort();
    }
    return 0;
}
