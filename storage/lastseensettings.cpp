#include "storage/lastseensettings.h"

#include "storage/configeditor.h"
#include "storage/safewrite.h"

#include <system_error>

namespace fs = std::filesystem;

fs::path lastSeenSettingsPath()
{
    return fs::current_path() / "User Data" / "last_seen_settings.xml";
}

void writeLastSeenSettings(const fs::path& gameFile)
{
    const std::string bytes = ConfigEditor().exportKnownSettings(gameFile);
    const fs::path record = lastSeenSettingsPath();
    fs::create_directories(record.parent_path());
    writeFileReplacing(record, bytes);
}

std::optional<FilteredSettings> readLastSeenSettings()
{
    const fs::path record = lastSeenSettingsPath();
    std::error_code error;
    if (!fs::exists(fs::symlink_status(record, error)))
        return std::nullopt;
    return ConfigEditor().getFilteredSettings(record);
}

fs::path putLastSeenSettingsAside()
{
    return putFileAside(lastSeenSettingsPath());
}
