// The writer: the known settings of any readable file, saved back into a copy of that file.
#include "fuzzsupport.h"
#include "storage/configeditor.h"
#include "storage/gamexml.h"

#include <cstdlib>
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

// Values a player could have put in their place: every other one cleared, the rest changed around
// their own bytes, each only where saving has an element to write into.
FilteredSettings changedValues(const ConfigEditor::ReadSettings& read)
{
    FilteredSettings changed = read.settings;
    std::size_t count = 0;
    for (auto& [category, pairs] : changed)
        for (std::size_t i = 0; i < pairs.size(); ++i)
            if (read.writable.at(category)[i])
                pairs[i].second = count++ % 2 ? std::string() : "[" + pairs[i].second + "]";
    return changed;
}

// Whether saving settings into file reads back with other keys or values.
bool readsBackOtherwise(const ConfigEditor& editor, const std::filesystem::path& file,
                        const FilteredSettings& settings)
{
    editor.saveFilteredSettings(file, settings);
    const FilteredSettings saved = editor.getFilteredSettings(file);
    return keysOf(saved) != keysOf(settings) || valueChanged(settings, saved);
}

// Whether the file holds texts that the save cannot write so that they read back the same, a
// known loss of saving with pugixml: two texts side by side (only a comment or processing
// instruction, which are not loaded, can have stood between them) are written as one.
bool hasTextTheSaveChanges(std::string_view bytes)
{
    pugi::xml_document document;
    if (!loadGameXml(document, bytes))
        return false;
    struct Finder : pugi::xml_tree_walker
    {
        bool for_each(pugi::xml_node& node) override
        {
            found =
                node.type() == pugi::node_pcdata && node.next_sibling().type() == pugi::node_pcdata;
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
    ConfigEditor::ReadSettings read;
    try {
        read = editor.readSettings(original);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const auto copy = fuzzsupport::writeScratchFile("copy.xml", bytes);
    // Saving what was just read into a writable file must work, and the saved file must read
    // back with the same keys and values; so must saving other values into it afterwards.
    try {
        const bool lossy = hasTextTheSaveChanges(bytes);
        if (readsBackOtherwise(editor, copy, read.settings) && !lossy)
            std::abort();
        if (readsBackOtherwise(editor, copy, changedValues(read)) && !lossy)
            std::abort();
    } catch (const std::runtime_error&) {
        std::abort();
    }
    return 0;
}
