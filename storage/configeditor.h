#pragma once

#include "storage/filteredsettings.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A value as the reader keeps it: the text without surrounding white space.
std::string trimmedSettingValue(std::string_view text);

// Whether saving has an element for each value the reader read, in the reader's shape: per
// category, one flag per setting in its order. A graphics entry without <activeOption> reads as an
// empty value that saving has nowhere to write.
using SettingPlaces = std::map<std::string, std::vector<bool>>;

// Reads the known settings of a preferences file and writes edited values back into it.
class ConfigEditor
{
public:
    // The known settings found in the file. Throws std::runtime_error (Ukrainian text) when the
    // file cannot be loaded as XML or has no <root> element; missing sections are left out.
    FilteredSettings getFilteredSettings(const std::filesystem::path& configPath) const;

    // The known settings as getFilteredSettings reads them and, for each category, pair by pair
    // in the same order, whether saving can write a value into that setting: a graphics entry
    // without activeOption reads as empty but has no element to hold a value.
    struct ReadSettings
    {
        FilteredSettings settings;
        SettingPlaces writable;
    };
    ReadSettings readSettings(const std::filesystem::path& configPath) const;
    // The same from configPath's bytes, already read; configPath names the file in messages.
    ReadSettings readSettings(const std::filesystem::path& configPath,
                              const std::string& bytes) const;

    // A preferences file of the game's shape holding only configPath's known settings, as the
    // reader reads them and in its order: root with scriptsPreferences (soundPrefs, controlMode
    // with each mode's camera), graphicsPreferences (the direct keys, then one entry with label
    // and activeOption per labelled entry) and devicePreferences, all five always present.
    // Nothing else of the source goes along: no other element, attribute, comment or processing
    // instruction. Tab-indented UTF-8 with its own declaration. Throws as getFilteredSettings.
    std::string exportKnownSettings(const std::filesystem::path& configPath) const;
    // The same from configPath's bytes, already read; configPath names the file in messages.
    std::string exportKnownSettings(const std::filesystem::path& configPath,
                                    const std::string& bytes) const;

    // The export's bytes for settings as getFilteredSettings reads them: a file holding these
    // settings exports as the same bytes. A graphics setting named like a graphics element of its
    // own is taken for that element when it comes before any labelled entry, as the reader gives
    // them; either way it reads back as the same setting.
    std::string exportSettings(const FilteredSettings& settings) const;

    // Writes each value into the element it was read from and saves the file through a
    // temporary file, so a failed save leaves the old file as it was. Settings that cannot be
    // placed are reported on std::cerr and skipped. Throws std::runtime_error when the file
    // cannot be loaded, has no <root> element or cannot be saved.
    void saveFilteredSettings(const std::filesystem::path& configPath,
                              const FilteredSettings& settings) const;

    // One setting to change: the occurrence-th (from 0) setting named key in category, as the
    // reader reads them, and its new value.
    struct SettingChange
    {
        std::string category;
        std::string key;
        std::size_t occurrence = 0;
        std::string value;
    };
    // configPath's bytes (already read) with only the text of each changed setting's element
    // replaced, written as the game writes it; every other byte stays, the white space the game
    // puts around a value included. A setting that already reads as its value is left as it
    // stands. Throws std::runtime_error (Ukrainian text) when the bytes are no settings file or a
    // setting has no element of text to hold its value.
    std::string withChangedSettings(const std::filesystem::path& configPath,
                                    const std::string& bytes,
                                    const std::vector<SettingChange>& changes) const;
};
