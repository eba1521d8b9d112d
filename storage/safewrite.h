#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Replacing a file the user cares about without ever leaving it half-written: the new bytes go to
// a temporary file in the target's folder, which is flushed to disk and then renamed over the
// target. On any failure the target is untouched, the temporary file is removed and a
// std::filesystem::filesystem_error carrying the system's reason is thrown. A target whose
// permission bits (on Windows, the read-only attribute) allow no write, or that the current user
// may not write, is refused, and a replaced target keeps its permissions. A symbolic link is
// followed: the file it leads to is replaced and the link stays.
void writeFileReplacing(const std::filesystem::path& target, std::string_view bytes);

// The whole content of a file, read in binary. Throws std::filesystem::filesystem_error.
std::string readFileBytes(const std::filesystem::path& source);

// Reads source, then replaces target with those bytes as writeFileReplacing does.
void copyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

// Tests make the next write fail at one step, the way a full disk or a yanked drive would.
namespace safewrite_testing {
enum class Fault
{
    None,
    CreateTemporary,
    Write,
    Sync,
    Rename,
};
// The fault fires once, on the next writeFileReplacing call, then resets itself.
void injectFault(Fault fault);
} // namespace safewrite_testing
