#include "storage/configeditor.h"

#include "storage/gamexml.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const soundCategory = "Sound Settings";
const char* const controlCategory = "Control Settings";
const char* const graphicsCategory = "Graphics Settings";
const char* const deviceCategory = "Device Settings";

const char* const soundKeys[] = {
    "masterVolume",   "volume_micVivox", "volume_vehicles", "volume_music", "volume_effects",
    "volume_ambient", "volume_gui",      "volume_voice",    "soundMode",    "bass_boost"};
const char* const controlKeys[] = {"horzInvert", "vertInvert", "keySensitivity", "sensitivity",
                                   "scrollSensitivity"};
const char* const graphicsKeys[] = {"graphicsSettingsVersion",
                                    "graphicsSettingsVersionMinor",
                                    "graphicsSettingsVersionMaintainance",
                                    "graphicsSettingsStatus",
                                    "ParticlSystemNoRenderGroup",
                                    "distributionLevel",
                                    "colorGradingStrength",
                                    "brightnessDeferred",
                                    "contrastDeferred",
                                    "saturationDeferred"};
const char* const deviceKeys[] = {
    "windowMode",        "windowedWidth", "windowedHeight", "fullscreenWidth", "fullscreenHeight",
    "fullscreenRefresh", "aspectRatio",   "gamma",          "tripleBuffering"};

using Pairs = FilteredSettings::mapped_type;

template <std::size_t N> bool isKnown(const char* const (&keys)[N], std::string_view name)
{
    return std::find(std::begin(keys), std::end(keys), name) != std::end(keys);
}

std::string trimmedText(const pugi::xml_node& node)
{
    return trimmedSettingValue(gameText(node));
}

// pugixml reports a file held open by another program as "File was not found".
std::string loadFailure(const pugi::xml_parse_result& loaded, const fs::path& path)
{
    if (loaded.status == pugi::status_file_not_found && isHeldOpenByAnotherProgram(path))
        return kHeldOpenReason;
    return loaded.description();
}

// The reader's walk over one category element: visit(key, element) for every setting it reads,
// in its order. The element holds the value as its text; for a graphics entry it is the entry's
// activeOption, which may be missing. Saving walks the same way, so that each value read goes back
// to the element it came from.
template <std::size_t N, typename Visit>
void visitKnownChildren(const pugi::xml_node& parent, const char* const (&keys)[N], Visit&& visit)
{
    for (const pugi::xml_node& child : parent.children())
        if (child.type() == pugi::node_element && isKnown(keys, child.name()))
            visit(std::string(child.name()), child);
}

template <typename Visit>
void visitControlSettings(const pugi::xml_node& controlMode, Visit&& visit)
{
    for (const pugi::xml_node& mode : controlMode.children()) {
        const pugi::xml_node camera = mode.child("camera");
        if (!camera)
            continue;
        for (const pugi::xml_node& setting : camera.children())
            if (setting.type() == pugi::node_element && isKnown(controlKeys, setting.name()))
                visit(std::string(mode.name()) + "/" + setting.name(), setting);
    }
}

template <typename Visit> void visitGraphicsSettings(const pugi::xml_node& graphics, Visit&& visit)
{
    for (const char* key : graphicsKeys)
        if (const pugi::xml_node child = graphics.child(key))
            visit(std::string(key), child);
    for (const pugi::xml_node& entry : graphics.children("entry")) {
        std::string label = trimmedText(entry.child("label"));
        if (!label.empty())
            visit(std::move(label), entry.child("activeOption"));
    }
}

template <typename Visit>
void visitCategory(const std::string& category, const pugi::xml_node& node, Visit&& visit)
{
    if (category == soundCategory)
        visitKnownChildren(node, soundKeys, visit);
    else if (category == controlCategory)
        visitControlSettings(node, visit);
    else if (category == graphicsCategory)
        visitGraphicsSettings(node, visit);
    else if (category == deviceCategory)
        visitKnownChildren(node, deviceKeys, visit);
}

// Reads one category's pairs and, beside them, whether each has an element to write into.
void readCategory(const char* category, const pugi::xml_node& node, Pairs& pairs,
                  std::vector<bool>& writable)
{
    visitCategory(category, node, [&](std::string&& key, const pugi::xml_node& element) {
        pairs.emplace_back(std::move(key), trimmedText(element));
        writable.push_back(static_cast<bool>(element));
    });
}

// pugixml's serialiser writing straight into the safe write's temporary file.
class SinkWriter : public pugi::xml_writer
{
public:
    explicit SinkWriter(ByteSink& sink) : sink_(sink) {}

    void write(const void* data, std::size_t size) override
    {
        sink_.write(std::string_view(static_cast<const char*>(data), size));
    }

private:
    ByteSink& sink_;
};

void warn(const std::string& text)
{
    std::cerr << text << std::endl;
}

pugi::xml_node categoryNode(const pugi::xml_node& root, const std::string& category)
{
    const pugi::xml_node scripts = root.child("scriptsPreferences");
    if (category == soundCategory)
        return scripts ? scripts.child("soundPrefs") : pugi::xml_node();
    if (category == controlCategory)
        return scripts ? scripts.child("controlMode") : pugi::xml_node();
    if (category == graphicsCategory)
        return root.child("graphicsPreferences");
    if (category == deviceCategory)
        return root.child("devicePreferences");
    return pugi::xml_node();
}

// The first child of each name, and the first entry of each label, gathered once per parent
// element: scanning the children again for every setting made saving a file with tens of
// thousands of settings take minutes.
class FirstChildren
{
public:
    // As parent.child(name).
    pugi::xml_node child(const pugi::xml_node& parent, const std::string& name)
    {
        auto [names, added] = children_.try_emplace(parent.internal_object());
        if (added) {
            // Texts have no name, and child() never returns them.
            for (const pugi::xml_node& node : parent.children())
                if (*node.name() != '\0')
                    names->second.emplace(node.name(), node);
        }
        const auto found = names->second.find(name);
        return found == names->second.end() ? pugi::xml_node() : found->second;
    }

    // The first activeOption child of the first entry whose trimmed label is label; false when
    // no entry has that label.
    bool entryOption(const pugi::xml_node& graphics, const std::string& label,
                     pugi::xml_node& option)
    {
        auto [labels, added] = labels_.try_emplace(graphics.internal_object());
        if (added) {
            for (const pugi::xml_node& entry : graphics.children("entry"))
                labels->second.emplace(trimmedText(entry.child("label")),
                                       entry.child("activeOption"));
        }
        const auto found = labels->second.find(label);
        if (found == labels->second.end())
            return false;
        option = found->second;
        return true;
    }

private:
    // Names point into the document, which outlives the index; labels are trimmed copies.
    std::unordered_map<const void*, std::unordered_map<std::string_view, pugi::xml_node>> children_;
    std::unordered_map<const void*, std::unordered_map<std::string, pugi::xml_node>> labels_;
};

// The camera setting mode/name under <controlMode>. A missing mode or camera has its own warning,
// flagged through reported so that the pair gets no second one.
pugi::xml_node controlTarget(FirstChildren& index, const pugi::xml_node& controlMode,
                             const std::string& key, bool& reported)
{
    const std::size_t slash = key.find('/');
    const std::string mode = key.substr(0, slash);
    const std::string setting = key.substr(slash + 1);
    const pugi::xml_node modeNode = index.child(controlMode, mode);
    if (!modeNode) {
        warn("Warning: Control mode node not found: '" + mode + "' during save.");
        reported = true;
        return pugi::xml_node();
    }
    const pugi::xml_node camera = index.child(modeNode, "camera");
    if (!camera) {
        warn("Warning: <camera> node not found for mode '" + mode + "' during save.");
        reported = true;
        return pugi::xml_node();
    }
    return index.child(camera, setting);
}

// A direct child wins; otherwise the activeOption of the first entry with that label.
pugi::xml_node graphicsTarget(FirstChildren& index, const pugi::xml_node& graphics,
                              const std::string& key, bool& reported)
{
    if (const pugi::xml_node direct = index.child(graphics, key))
        return direct;
    pugi::xml_node option;
    if (index.entryOption(graphics, key, option))
        return option;
    warn("Warning: Graphics node (direct or entry/label) not found for key: " + key +
         " during save.");
    reported = true;
    return pugi::xml_node();
}

// The elements the reader reads for each key of one category, in its order, and how many of them
// saving has used so far.
struct ReadElements
{
    std::vector<pugi::xml_node> elements;
    std::size_t used = 0;
};

std::unordered_map<std::string, ReadElements> readElements(const std::string& category,
                                                           const pugi::xml_node& node)
{
    std::unordered_map<std::string, ReadElements> elements;
    visitCategory(category, node, [&elements](std::string&& key, const pugi::xml_node& element) {
        elements[std::move(key)].elements.push_back(element);
    });
    return elements;
}

// Today's first-match rules, for keys the reader never reads.
pugi::xml_node firstMatch(FirstChildren& index, const pugi::xml_node& node,
                          const std::string& category, const std::string& key, bool& reported)
{
    if (category == controlCategory && key.find('/') != std::string::npos)
        return controlTarget(index, node, key, reported);
    if (category == graphicsCategory)
        return graphicsTarget(index, node, key, reported);
    return index.child(node, key);
}

// The k-th value of a key goes back to the k-th element read for it, so that a key the file
// repeats keeps each value in its own element.
void writeCategory(FirstChildren& index, const pugi::xml_node& node, const std::string& category,
                   const Pairs& pairs)
{
    std::unordered_map<std::string, ReadElements> read = readElements(category, node);
    for (const auto& [key, value] : pairs) {
        bool reported = false;
        pugi::xml_node target;
        if (const auto found = read.find(key); found != read.end()) {
            ReadElements& elements = found->second;
            if (elements.used < elements.elements.size())
                target = elements.elements[elements.used++];
        } else {
            target = firstMatch(index, node, category, key, reported);
        }
        if (reported)
            continue;

        if (!target)
            warn("Warning: Setting node could not be found in XML for key: '" + key +
                 "' in category '" + category + "' during save.");
        else if (!setGameText(target, value))
            warn("Warning: Failed to set text for node: " + key);
    }
}

const char* const allCategories[] = {soundCategory, controlCategory, graphicsCategory,
                                     deviceCategory};

// The document's <root>, once it is loaded from path (or from path's bytes). Throws
// std::runtime_error with the reader's texts.
pugi::xml_node settingsRoot(const pugi::xml_document& document,
                            const pugi::xml_parse_result& loaded, const fs::path& path)
{
    if (!loaded)
        throw std::runtime_error("Помилка завантаження XML: " + loadFailure(loaded, path) +
                                 " у файлі " + pathToUtf8(path));
    const pugi::xml_node root = document.child("root");
    if (!root)
        throw std::runtime_error("Відсутній кореневий елемент <root> у файлі: " + pathToUtf8(path));
    return root;
}

pugi::xml_node loadSettingsRoot(pugi::xml_document& document, const fs::path& path)
{
    return settingsRoot(document, loadGameXml(document, path), path);
}

pugi::xml_node loadSettingsRoot(pugi::xml_document& document, const std::string& bytes,
                                const fs::path& path)
{
    return settingsRoot(document, loadGameXml(document, std::string_view(bytes)), path);
}

void appendValue(pugi::xml_node parent, const char* name, const std::string& value)
{
    pugi::xml_node element = parent.append_child(name);
    if (!value.empty())
        setGameText(element, value);
}

// The skeleton of a preferences file that the export fills setting by setting, in the reader's
// order.
class KnownSettingsShape
{
public:
    explicit KnownSettingsShape(pugi::xml_document& document)
    {
        pugi::xml_node root = document.append_child("root");
        pugi::xml_node scripts = root.append_child("scriptsPreferences");
        sound_ = scripts.append_child("soundPrefs");
        control_ = scripts.append_child("controlMode");
        graphics_ = root.append_child("graphicsPreferences");
        device_ = root.append_child("devicePreferences");
    }

    // One setting the reader read from element under the source's category node.
    void add(const std::string& category, const pugi::xml_node& node, const std::string& key,
             const pugi::xml_node& element)
    {
        add(category, key, trimmedText(element), element && element.parent() == node);
    }

    // One setting by its value; directGraphics: a graphics setting that is an element of its own
    // rather than the activeOption of a labelled entry.
    void add(const std::string& category, const std::string& key, const std::string& value,
             bool directGraphics)
    {
        if (category == soundCategory) {
            appendValue(sound_, key.c_str(), value);
        } else if (category == deviceCategory) {
            appendValue(device_, key.c_str(), value);
        } else if (category == controlCategory) {
            const std::size_t slash = key.find('/');
            if (slash != std::string::npos)
                appendValue(cameraOf(key.substr(0, slash)), key.c_str() + slash + 1, value);
        } else if (directGraphics) {
            appendValue(graphics_, key.c_str(), value);
        } else {
            // The activeOption of a labelled entry, which the entry may lack.
            pugi::xml_node entry = graphics_.append_child("entry");
            appendValue(entry, "label", key);
            appendValue(entry, "activeOption", value);
        }
    }

private:
    // The camera of the last mode added when it has this name, otherwise of a new one: the
    // settings of one mode come one after another.
    pugi::xml_node cameraOf(const std::string& mode)
    {
        if (!camera_ || mode != control_.last_child().name())
            camera_ = control_.append_child(mode.c_str()).append_child("camera");
        return camera_;
    }

    pugi::xml_node sound_;
    pugi::xml_node control_;
    pugi::xml_node graphics_;
    pugi::xml_node device_;
    pugi::xml_node camera_;
};

// The loaded document's <root>, for saving. Throws std::runtime_error with the writer's texts.
pugi::xml_node documentToSave(const pugi::xml_document& document,
                              const pugi::xml_parse_result& loaded, const fs::path& configPath)
{
    if (!loaded)
        throw std::runtime_error(
            "Не вдалося завантажити файл для збереження: " + pathToUtf8(configPath) + " (" +
            loadFailure(loaded, configPath) + ")");

    const pugi::xml_node root = document.child("root");
    if (!root)
        throw std::runtime_error("Не знайдено <root> елемент у файлі: " + pathToUtf8(configPath));
    return root;
}

void writeSettings(const pugi::xml_node& root, const FilteredSettings& settings)
{
    FirstChildren index;
    for (const auto& [category, pairs] : settings) {
        const pugi::xml_node node = categoryNode(root, category);
        if (!node) {
            warn("Warning: Category node not found in XML for category during save: " + category);
            continue;
        }
        writeCategory(index, node, category, pairs);
    }
}

// Saves document over configPath, only while the file holds *expected when that is given.
// Returns false when it no longer does. Throws std::runtime_error with the writer's text.
bool saveDocument(pugi::xml_document& document, const fs::path& configPath,
                  const ExpectedContent* expected)
{
    // Serialised straight into the temporary file: the target is replaced only once the new
    // bytes are complete, so they need not be gathered in memory first.
    const auto produce = [&document](ByteSink& sink) {
        SinkWriter writer(sink);
        saveGameXml(document, writer);
    };
    try {
        if (expected)
            return writeFileReplacingIfUnchanged(configPath, *expected, produce);
        writeFileReplacing(configPath, produce);
        return true;
    } catch (const std::exception& error) {
        std::cerr << "saveFilteredSettings: " << error.what() << std::endl;
        std::string message = "Не вдалося зберегти зміни у файл: " + pathToUtf8(configPath);
        const auto* fileError = dynamic_cast<const fs::filesystem_error*>(&error);
        if (fileError && fileError->code() == std::errc::device_or_resource_busy)
            message += std::string(" (") + kHeldOpenReason + ")";
        throw std::runtime_error(message);
    }
}

ConfigEditor::ReadSettings readKnownSettings(const pugi::xml_node& root)
{
    ConfigEditor::ReadSettings result;
    for (const char* category : allCategories) {
        const pugi::xml_node node = categoryNode(root, category);
        if (!node)
            continue;
        Pairs pairs;
        std::vector<bool> writable;
        readCategory(category, node, pairs, writable);
        if (pairs.empty())
            continue;
        result.settings.emplace(category, std::move(pairs));
        result.writable.emplace(category, std::move(writable));
    }
    return result;
}

std::string serialised(pugi::xml_document& document)
{
    std::ostringstream bytes;
    pugi::xml_writer_stream writer(bytes);
    saveGameXml(document, writer);
    return bytes.str();
}

// The export of the known settings under sourceRoot.
std::string knownSettingsDocument(const pugi::xml_node& sourceRoot)
{
    pugi::xml_document exported;
    KnownSettingsShape shape(exported);
    for (const char* category : allCategories)
        if (const pugi::xml_node node = categoryNode(sourceRoot, category))
            visitCategory(category, node, [&](std::string&& key, const pugi::xml_node& element) {
                shape.add(category, node, key, element);
            });
    return serialised(exported);
}

// The export of settings as the reader would read them from a file.
std::string knownSettingsDocument(const FilteredSettings& settings)
{
    pugi::xml_document exported;
    KnownSettingsShape shape(exported);
    for (const char* category : allCategories) {
        const auto pairs = settings.find(category);
        if (pairs == settings.end())
            continue;
        // The reader gives each direct graphics key once, before any labelled entry.
        const bool graphics = pairs->first == graphicsCategory;
        bool entries = false;
        std::set<std::string_view> direct;
        for (const auto& [key, value] : pairs->second) {
            const bool isDirect =
                graphics && !entries && isKnown(graphicsKeys, key) && direct.insert(key).second;
            entries = entries || (graphics && !isDirect);
            shape.add(category, key, value, isDirect);
        }
    }
    return serialised(exported);
}

} // namespace

std::string trimmedSettingValue(std::string_view text)
{
    static const char whitespace[] = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(whitespace);
    if (first == std::string_view::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(whitespace);
    return std::string(text.substr(first, last - first + 1));
}

FilteredSettings ConfigEditor::getFilteredSettings(const fs::path& configPath) const
{
    return readSettings(configPath).settings;
}

ConfigEditor::ReadSettings ConfigEditor::readSettings(const fs::path& configPath) const
{
    pugi::xml_document document;
    return readKnownSettings(loadSettingsRoot(document, configPath));
}

ConfigEditor::ReadSettings ConfigEditor::readSettings(const fs::path& configPath,
                                                      const std::string& bytes) const
{
    pugi::xml_document document;
    return readKnownSettings(loadSettingsRoot(document, bytes, configPath));
}

std::string ConfigEditor::exportKnownSettings(const fs::path& configPath) const
{
    pugi::xml_document source;
    return knownSettingsDocument(loadSettingsRoot(source, configPath));
}

std::string ConfigEditor::exportKnownSettings(const fs::path& configPath,
                                              const std::string& bytes) const
{
    pugi::xml_document source;
    return knownSettingsDocument(loadSettingsRoot(source, bytes, configPath));
}

std::string ConfigEditor::exportSettings(const FilteredSettings& settings) const
{
    return knownSettingsDocument(settings);
}

void ConfigEditor::saveFilteredSettings(const fs::path& configPath,
                                        const FilteredSettings& settings) const
{
    pugi::xml_document document;
    const pugi::xml_parse_result loaded = loadGameXml(document, configPath);
    writeSettings(documentToSave(document, loaded, configPath), settings);
    saveDocument(document, configPath, nullptr);
}

namespace {

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

[[noreturn]] void cannotPlace(const std::string& key, const fs::path& configPath)
{
    throw std::runtime_error("Не вдалося записати налаштування " + key +
                             " у файл: " + pathToUtf8(configPath));
}

// Where an element's content lies in the bytes it was loaded from: between the end of its start
// tag and the start of its end tag, or, for an element written as <name/>, the "/>" itself.
struct ContentPlace
{
    std::size_t from = 0;
    std::size_t to = 0;
    bool selfClosing = false;
};

// Empty when the element holds more than text (another element), or its place is not known.
std::optional<ContentPlace> contentPlace(const std::string& bytes, const pugi::xml_node& element)
{
    const std::ptrdiff_t offset = element.offset_debug();
    const std::string_view name = element.name();
    if (offset < 0 || bytes.compare(static_cast<std::size_t>(offset), name.size(), name) != 0)
        return std::nullopt;
    std::size_t at = static_cast<std::size_t>(offset) + name.size();
    char quote = 0;
    for (; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    if (at >= bytes.size())
        return std::nullopt;
    if (bytes[at - 1] == '/')
        return ContentPlace{at - 1, at + 1, true};
    const std::size_t from = at + 1;
    const auto skipPast = [&bytes](std::size_t start, const char* end) {
        const std::size_t found = bytes.find(end, start);
        return found == std::string::npos ? bytes.size() : found + std::string_view(end).size();
    };
    for (at = from; at < bytes.size();) {
        if (bytes.compare(at, 9, "<![CDATA[") == 0)
            at = skipPast(at, "]]>");
        else if (bytes.compare(at, 4, "<!--") == 0)
            at = skipPast(at, "-->");
        else if (bytes.compare(at, 2, "<?") == 0)
            at = skipPast(at, "?>");
        else if (bytes[at] == '<')
            return bytes.compare(at, 2, "</") == 0 ? std::optional(ContentPlace{from, at, false})
                                                   : std::nullopt;
        else
            ++at;
    }
    return std::nullopt;
}

// The element's content as the game's file holds it once its text is set.
std::string contentOf(const pugi::xml_node& element)
{
    std::string content;
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_pcdata)
            content += child.value();
        else if (child.type() == pugi::node_cdata)
            content += std::string("<![CDATA[") + child.value() + "]]>";
    }
    return content;
}

// The white space around the old text stays around the new one.
std::string paddedLike(const std::string& old, const std::string& text)
{
    std::size_t lead = 0;
    while (lead < old.size() && isXmlSpace(old[lead]))
        ++lead;
    if (lead == old.size()) // only white space: the value goes in its middle
        return old.substr(0, lead / 2) + text + old.substr(lead / 2);
    std::size_t trail = old.size();
    while (trail > lead && isXmlSpace(old[trail - 1]))
        --trail;
    return old.substr(0, lead) + text + old.substr(trail);
}

struct Splice
{
    ContentPlace place;
    pugi::xml_node element;
    const ConfigEditor::SettingChange* change;
};

} // namespace

std::string ConfigEditor::withChangedSettings(const fs::path& configPath, const std::string& bytes,
                                              const std::vector<SettingChange>& changes) const
{
    pugi::xml_document document;
    const pugi::xml_node root = loadSettingsRoot(document, bytes, configPath);
    std::map<std::string, std::unordered_map<std::string, ReadElements>> read;
    std::vector<Splice> splices;
    for (const SettingChange& change : changes) {
        auto category = read.find(change.category);
        if (category == read.end())
            category =
                read.emplace(change.category,
                             readElements(change.category, categoryNode(root, change.category)))
                    .first;
        const auto elements = category->second.find(change.key);
        if (elements == category->second.end() ||
            change.occurrence >= elements->second.elements.size())
            cannotPlace(change.key, configPath);
        const pugi::xml_node element = elements->second.elements[change.occurrence];
        if (!element)
            cannotPlace(change.key, configPath);
        if (trimmedText(element) == change.value)
            continue;
        // Places are known only while the document is as loaded: all of them before any text is
        // set.
        const std::optional<ContentPlace> place = contentPlace(bytes, element);
        if (!place)
            cannotPlace(change.key, configPath);
        splices.push_back({*place, element, &change});
    }
    std::sort(splices.begin(), splices.end(),
              [](const Splice& a, const Splice& b) { return a.place.from < b.place.from; });

    std::string result;
    result.reserve(bytes.size() + 64 * splices.size());
    std::size_t copied = 0;
    for (const Splice& splice : splices) {
        if (!setGameText(splice.element, splice.change->value))
            cannotPlace(splice.change->key, configPath);
        const std::string content = contentOf(splice.element);
        result.append(bytes, copied, splice.place.from - copied);
        if (splice.place.selfClosing) {
            result += ">" + content + "</" + splice.element.name() + ">";
        } else {
            const std::string old =
                bytes.substr(splice.place.from, splice.place.to - splice.place.from);
            const bool onlyText = splice.element.first_child() == splice.element.last_child() &&
                                  splice.element.first_child().type() == pugi::node_pcdata;
            result += onlyText && old.find('<') == std::string::npos
                          ? paddedLike(old, trimmedSettingValue(content))
                          : content;
        }
        copied = splice.place.to;
    }
    result.append(bytes, copied, std::string::npos);
    return result;
}
