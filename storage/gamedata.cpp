#include "storage/gamedata.h"

#include "storage/configeditor.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"

#include <map>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The element paths under root as a tree of names: each path is a number, its children found by
// (parent's number, name). A path costs one entry however deep it lies, so a deeply nested file
// costs no more than a flat one of as many elements.
class ElementPaths
{
public:
    static constexpr int kRoot = 0;
    static constexpr int kNone = -1;

    // The number of parent's child path named name, or kNone.
    int child(int parent, const char* name) const
    {
        const auto found = children_.find({parent, name});
        return found == children_.end() ? kNone : found->second;
    }
    int add(int parent, const char* name)
    {
        const auto inserted =
            children_.emplace(std::make_pair(parent, std::string(name)), nextNumber_);
        if (inserted.second)
            ++nextNumber_;
        return inserted.first->second;
    }

private:
    std::map<std::pair<int, std::string>, int> children_;
    int nextNumber_ = kRoot + 1;
};

pugi::xml_node loadRoot(pugi::xml_document& document, const std::string& bytes,
                        const fs::path& source)
{
    if (document.load_buffer(bytes.data(), bytes.size()).status != pugi::status_ok)
        throw std::runtime_error("Файл не є коректним XML: " + pathToUtf8(source.filename()));
    return document.child("root");
}

ElementPaths elementPaths(const std::string& bytes, const fs::path& source)
{
    pugi::xml_document document;
    ElementPaths paths;
    // Without recursion: a file may nest deeper than the stack would allow.
    std::vector<std::pair<pugi::xml_node, int>> pending{
        {loadRoot(document, bytes, source), ElementPaths::kRoot}};
    while (!pending.empty()) {
        const auto [node, number] = pending.back();
        pending.pop_back();
        for (const pugi::xml_node& child : node.children())
            if (child.type() == pugi::node_element)
                pending.emplace_back(child, paths.add(number, child.name()));
    }
    return paths;
}

} // namespace

bool configLacksGameData(const fs::path& config, const fs::path& gameFile)
{
    std::error_code error;
    if (!fs::is_regular_file(gameFile, error))
        return false;
    const std::string gameBytes = readFileBytes(gameFile);
    // The shape the known settings take in the game's file: what an export of it holds.
    const ElementPaths known =
        elementPaths(ConfigEditor().exportKnownSettings(gameFile, gameBytes), gameFile);
    const ElementPaths chosen = elementPaths(readFileBytes(config), config);

    pugi::xml_document document;
    // Each game element with its path's number among the known ones and among the chosen's.
    struct Place
    {
        pugi::xml_node node;
        int known;
        int chosen;
    };
    std::vector<Place> pending{
        {loadRoot(document, gameBytes, gameFile), ElementPaths::kRoot, ElementPaths::kRoot}};
    while (!pending.empty()) {
        const Place place = pending.back();
        pending.pop_back();
        for (const pugi::xml_node& child : place.node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const int knownHere = place.known == ElementPaths::kNone
                                      ? ElementPaths::kNone
                                      : known.child(place.known, child.name());
            const int chosenHere = place.chosen == ElementPaths::kNone
                                       ? ElementPaths::kNone
                                       : chosen.child(place.chosen, child.name());
            if (knownHere == ElementPaths::kNone && chosenHere == ElementPaths::kNone)
                return true;
            pending.push_back({child, knownHere, chosenHere});
        }
    }
    return false;
}
