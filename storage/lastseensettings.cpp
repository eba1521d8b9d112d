#include "storage/lastseensettings.h"

#include "storage/configeditor.h"
#include "storage/safewrite.h"

#include <system_error>

namespace fs = std::filesystem;

fs::path lastSeenSettingsPath(GameClient client)
{
    return fs::current_path() / "User Data" / gameClientInfo(client).lastSeenFileName;
}

void writeLastSeenSettings(const fs::path& gameFile, GameClient client)
{
    const std::string bytes = ConfigEditor().exportKnownSettings(gameFile);
    const fs::path record = lastSeenSettingsPath(client);
    fs::create_directories(record.parent_path());
    writeFileReplacing(record, bytes);
}

std::optional<FilteredSettings> readLastSeenSettings(GameClient client)
{
    const fs::path record = lastSeenSettingsPath(client);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(record, error)))
        return std::nullopt;
    return ConfigEditor().getFilteredSettings(record);
}

fs::path putLastSeenSettingsAside(GameClient client)
{
    return putFileAside(lastSeenSettingsPath(client));
}
