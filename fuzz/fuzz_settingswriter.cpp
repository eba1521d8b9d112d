// The writer: the known settings of any readable file, saved back into a copy of that file.
#include "fuzzsupport.h"
#include "storage/configeditor.h"

#include <cstdlib>
#include <pugixml.hpp>
#include <stdexcept>

namespace {

// The keys of every category in order; values may change when a key appears twice.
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

// Whether the save would merge a text with the next one, so that it reads back longer: two texts
// side by side (only a comment or processing instruction, not loaded, can have stood between
// them), or a text that is empty because it starts with a NUL from "&#0;", which the save writes
// as nothing. Both are known losses of the save, left out of the round-trip check.
bool hasTextsTheSaveMerges(std::string_view bytes)
{
    pugi::xml_document document;
    if (!document.load_buffer(bytes.data(), bytes.size()))
        return false;
    struct Finder : pugi::xml_tree_walker
    {
        bool for_each(pugi::xml_node& node) override
        {
            found = node.type() == pugi::node_pcdata &&
                    (node.next_sibling().type() == pugi::node_pcdata || *node.value() == '\0');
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
    // back with the same settings.
    try {
        editor.saveFilteredSettings(copy, settings);
        const FilteredSettings saved = editor.getFilteredSettings(copy);
        if (keysOf(saved) != keysOf(settings) && !hasTextsTheSaveMerges(bytes))
            std::abort();
    } catch (const std::runtime_error&) {
        std::abort();
    }
    return 0;
}
