/*
 * Validates a preferences file in stages and collects the findings as text. validateFile() first
 * queries the path, then parses it into a document of its own, and passes that one tree to the
 * structure check and the value check. A failure before the tree exists ends the run; after that,
 * both checks run whatever the other finds. ValueChecker turns each unacceptable setting into one
 * warning line.
 */
#include "validation/filevalidator.h"

#include "storage/gamexml.h"
#include "storage/pathtext.h"
#include "validation/numberparsing.h"

#include <cstring>
#include <limits>

namespace {

// Elements only: processing instructions and declarations carry names too.
pugi::xml_node childElement(const pugi::xml_node& parent, const char* name)
{
    // Looks at direct children only and takes the first match in document order, so later
    // duplicates are not checked. With no match the result is an empty node, which tests as false.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return child;
    }
    return {};
}

// This order is the order of the warnings, and the gate's box shows only the first three of them.
const char* const kSoundVolumeKeys[] = {
    "masterVolume",           "volume_micVivox",    "volume_vehicles",     "volume_music",
    "volume_effects",         "volume_ambient",     "volume_gui",          "volume_voice",
    "volume_masterFadeVivox", "volume_masterVivox", "volume_music_hangar", "volume_ev_ambient",
    "volume_ev_effects",      "volume_ev_gui",      "volume_ev_music",     "volume_ev_vehicles",
    "volume_ev_voice",
};

const char* const kGraphicsKeys[] = {
    "colorGradingStrength",
    "brightnessDeferred",
    "contrastDeferred",
    "saturationDeferred",
};

// The suffixes begin with the quote that closes the value; warn() writes the opening one.
const char kNotFloat[] = "'. Очікується число.";
const char kNotInteger[] = "'. Очікується ціле число.";

// Appends at most one warning for one key of section; an absent key is skipped.
class ValueChecker
{
public:
    explicit ValueChecker(std::vector<std::string>& warnings) : warnings_(warnings) {}

    void checkFloat(const pugi::xml_node& section, const char* key, float low, float high,
                    const char* outsideSuffix)
    {
        const pugi::xml_node element = childElement(section, key);
        if (!element)
            return;
        const std::string text = gameText(element);
        float value = 0;
        // Both limits are themselves accepted. A decimal comma fails here: "0,5" reads as 0 with
        // ",5" left over, so it is reported as not a number and never reaches the range test.
        if (!tryParseFloat(text.c_str(), value))
            warn(key, text, kNotFloat);
        else if (value < low || value > high)
            warn(key, text, outsideSuffix);
    }

    void checkInt(const pugi::xml_node& section, const char* key, int low, int high,
                  const std::string& outsideSuffix)
    {
        const pugi::xml_node element = childElement(section, key);
        if (!element)
            return;
        const std::string text = gameText(element);
        int value = 0;
        // "60.0" is rejected as not an integer, since ".0" is left over. So is a number too large
        // for int.
        if (!tryParseInt(text.c_str(), value))
            warn(key, text, kNotInteger);
        else if (value < low || value > high)
            warn(key, text, outsideSuffix);
    }

    void checkMinimum(const pugi::xml_node& section, const char* key, int minimum)
    {
        // With the largest int as the upper limit, only the lower test can fail: for a minimum of
        // 640, 639 warns and 640 passes.
        checkInt(section, key, minimum, std::numeric_limits<int>::max(),
                 "'. Очікується >= " + std::to_string(minimum) + ".");
    }

private:
    void warn(const char* key, const std::string& text, const std::string& suffix)
    {
        warnings_.push_back(std::string("<") + key + ">: '" + quoted(text) + suffix);
    }

    // Real values are a few characters long. A value of megabytes would make the warning
    // unreadable and freeze the box that shows it, so only its beginning is quoted.
    static std::string quoted(const std::string& text)
    {
        constexpr std::size_t limit = 100;
        if (text.size() <= limit)
            return text;
        std::size_t cut = limit;
        // The limit counts bytes, and bytes of the form 10xxxxxx continue a character. If byte 100
        // is the second half of a two-byte letter, cut moves to 99 and the whole letter is
        // dropped.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // never split a UTF-8 sequence
        return text.substr(0, cut) + "…";
    }

    std::vector<std::string>& warnings_;
};

} // namespace

ValidationResult FileValidator::validateFile(const std::filesystem::path& path) const
{
    ValidationResult result;

    // Absence is an ordinary finding; any other status error (access, loops, name too long)
    // is thrown by the throwing overload.
    const std::filesystem::file_status status = std::filesystem::status(path);
    // Absence is tested first because a missing path is not a regular file either and would get
    // the wrong message.
    if (!std::filesystem::exists(status)) {
        result.xmlMessage = "Файл не знайдено: " + pathToUtf8(path);
        return result;
    }
    if (!std::filesystem::is_regular_file(status)) {
        result.xmlMessage = "Шлях не є файлом: " + pathToUtf8(path);
        return result;
    }

    // Owns the nodes that the later stages read. They hand back only strings and flags, so nothing
    // points into the tree after the return.
    pugi::xml_document document;
    std::string message;
    result.xmlValid = checkXmlWellFormed(path, document, message);
    if (!result.xmlValid) {
        result.xmlMessage = message;
        return result;
    }

    // A structure failure does not stop the value check, so sections that are present still get
    // their warnings.
    result.structureValid = checkStructure(document, result.structureMessage);
    result.valueWarnings = checkValues(document);
    return result;
}

bool FileValidator::checkXmlWellFormed(const std::filesystem::path& path,
                                       pugi::xml_document& document, std::string& message) const
{
    const pugi::xml_parse_result parsed = loadGameXml(document, path);
    if (parsed.status == pugi::status_ok) {
        message = "OK";
        return true;
    }
    message = std::string("Помилка XML: ") + parsed.description() + " (позиція " +
              std::to_string(parsed.offset) + ")";
    return false;
}

bool FileValidator::checkStructure(const pugi::xml_document& document, std::string& message) const
{
    const pugi::xml_node root = childElement(document, "root");
    if (!root) {
        // The gate compares the structure message with this constant to refuse a file without a
        // root, so it must be returned unaltered, with nothing appended.
        message = kMissingRootMessage;
        return false;
    }

    // Findings are appended, so the text must start empty; still being empty at the end is what
    // means "OK".
    message.clear();
    bool valid = true;
    for (const char* section : {"scriptsPreferences", "graphicsPreferences", "devicePreferences"}) {
        if (!childElement(root, section)) {
            message += std::string("Відсутня секція <") + section + ">. ";
            valid = false;
        }
    }
    // Missing sub-sections are reported but do not make the file invalid.
    if (const pugi::xml_node scripts = childElement(root, "scriptsPreferences")) {
        // A missing subsection leaves valid true while the message is no longer "OK", so the
        // return value, not the text, tells validity.
        for (const char* subsection : {"soundPrefs", "controlMode"}) {
            if (!childElement(scripts, subsection))
                message += std::string("Відсутня підсекція <") + subsection +
                           "> всередині <scriptsPreferences>. ";
        }
    }
    if (message.empty())
        message = "OK";
    return valid;
}

std::vector<std::string> FileValidator::checkValues(const pugi::xml_document& document) const
{
    // An empty list means that no problem was found, so a missing root has to yield an entry of
    // its own.
    const pugi::xml_node root = childElement(document, "root");
    if (!root)
        return {"Помилка: Відсутній <root> елемент для перевірки значень."};

    std::vector<std::string> warnings;
    ValueChecker check(warnings);

    if (const pugi::xml_node scripts = childElement(root, "scriptsPreferences")) {
        if (const pugi::xml_node sound = childElement(scripts, "soundPrefs")) {
            for (const char* key : kSoundVolumeKeys)
                check.checkFloat(sound, key, 0.0f, 1.0f, "'. Очікується [0.0, 1.0].");
        }
        // fov stands directly in scriptsPreferences, so it is checked even when soundPrefs is
        // missing.
        check.checkFloat(scripts, "fov", 50.0f, 130.0f,
                         "'. Нетипове значення (очікується 50-130).");
    }

    if (const pugi::xml_node device = childElement(root, "devicePreferences")) {
        check.checkInt(device, "windowMode", 0, 2, "'. Очікується 0, 1, або 2.");
        check.checkMinimum(device, "windowedWidth", 640);
        check.checkMinimum(device, "windowedHeight", 480);
        check.checkMinimum(device, "fullscreenWidth", 800);
        check.checkMinimum(device, "fullscreenHeight", 600);
        // Accepted more widely than the message names: unusual monitors are not errors.
        check.checkInt(device, "fullscreenRefresh", 10, 400,
                       "'. Нетипове значення (очікується 50-240).");
    }

    if (const pugi::xml_node graphics = childElement(root, "graphicsPreferences")) {
        // The limit is looser than the message says: 1.2 passes silently, 1.6 warns.
        for (const char* key : kGraphicsKeys)
            check.checkFloat(graphics, key, 0.0f, 1.5f,
                             "'. Нетипове значення (очікується ~[0.0, 1.0]).");
    }
    return warnings;
}
