#pragma once

#include <filesystem>
#include <functional>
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

// Takes the new content of a file piece by piece.
class ByteSink
{
public:
    virtual void write(std::string_view bytes) = 0;

protected:
    ~ByteSink() = default;
};

// As writeFileReplacing, with the new bytes streamed: produce hands them to the sink in pieces,
// which reach the temporary file through a modest buffer, so that a large file is never held in
// memory whole. An exception thrown by produce fails the write like any other and passes on.
void writeFileReplacing(const std::filesystem::path& target,
                        const std::function<void(ByteSink&)>& produce);

// The whole content of a file, read in binary. Throws std::filesystem::filesystem_error.
std::string readFileBytes(const std::filesystem::path& source);

// On Windows a file that another program holds open without sharing (a running game may hold its
// settings so) can be neither read nor replaced. Both fail with a filesystem_error whose code is
// std::errc::device_or_resource_busy and whose text carries this reason, in words the player can
// act on.
inline constexpr char kHeldOpenReason[] =
    "файл відкритий іншою програмою (можливо, запущеною грою); закрийте її і спробуйте ще раз";

// True on Windows when another program holds the file open without sharing it; always false on
// other systems, which have no such locks.
bool isHeldOpenByAnotherProgram(const std::filesystem::path& path);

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
// The fault fires once, on the writeFileReplacing call after the next writesBefore ones, then
// resets itself.
void injectFault(Fault fault, int writesBefore = 0);
} // namespace safewrite_testing
