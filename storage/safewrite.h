#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Replacing a file the user cares about without ever leaving it half-written: the new bytes go to
// a temporary file in the target's folder, which is flushed to disk and then renamed over the
// target. On any failure the target is untouched, the temporary file is removed and a
// std::filesystem::filesystem_error carrying the system's reason is thrown. A target whose
// permission bits (on Windows, the read-only attribute) allow no write, or that the current user
// may not write, is refused, and a replaced target keeps its permissions. A symbolic link is
// followed: the file it leads to is replaced and the link stays (on Windows, any reparse point is
// resolved through the system; one that leads nowhere is refused). On Windows a rename that
// another program's brief look at either file blocks is tried again for about a quarter of a
// second before it fails.
void writeFileReplacing(const std::filesystem::path& target, std::string_view bytes);

// Writes bytes to path as a new file, the same safe way, but never over anything: the temporary
// file takes the name in one step only while no other entry has it. Returns false, leaving what
// is there and no temporary file, when the name is taken, also when another program took it
// after the caller looked. Throws std::filesystem::filesystem_error on any other failure.
bool writeNewFile(const std::filesystem::path& path, std::string_view bytes);

// Writes bytes as a new file in folder (which must exist), the same safe way as writeNewFile:
// named stem + extension, or, when that name is taken, the first free of stem_02 ... stem_99 +
// extension, which sort after it. A taken name that isTheCopy accepts is the answer as it is,
// nothing written. Returns the file's path. Throws std::filesystem::filesystem_error,
// std::errc::file_exists when every name is taken.
std::filesystem::path
writeNewNumberedFile(const std::filesystem::path& folder, const std::string& stem,
                     const std::string& extension, std::string_view bytes,
                     const std::function<bool(const std::filesystem::path&)>& isTheCopy = {});

#ifdef _WIN32
// The name by which Windows knows an existing file or folder: links and junctions followed, ".."
// folded, short names long, each name's case as stored, in the everyday form (no "\\?\").
// Throws std::filesystem::filesystem_error, for instance for a link that leads nowhere.
std::filesystem::path finalPathOf(const std::filesystem::path& existing);
#endif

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

// What a file held when it was read: its bytes (kept by the caller), or none when there was no
// file.
using ExpectedContent = std::optional<std::string_view>;

// As writeFileReplacing, but only while target still holds expected (when expected is none:
// while there is no target), so that a change another program made since target was read is
// never lost. The target is looked at once the new bytes are complete, immediately before the
// rename, and on Windows again before every further try of it: the program whose hold refused a
// try may have written the file meanwhile. Returns false, leaving target as it is and no
// temporary file, when it holds anything else; throws as writeFileReplacing (a target still held
// so that it cannot be read after the last try fails as held open).
bool writeFileReplacingIfUnchanged(const std::filesystem::path& target,
                                   const ExpectedContent& expected,
                                   const std::function<void(ByteSink&)>& produce);
bool writeFileReplacingIfUnchanged(const std::filesystem::path& target,
                                   const ExpectedContent& expected, std::string_view bytes);

// The whole content of a file, read in binary. Throws std::filesystem::filesystem_error.
std::string readFileBytes(const std::filesystem::path& source);

// Whether file is a regular file (not a link) holding exactly bytes. A file that cannot be read
// proves nothing and holds none.
bool fileHoldsBytes(const std::filesystem::path& file, std::string_view bytes);

// On Windows a file that another program holds open without sharing (a running game may hold its
// settings so) can be neither read nor replaced. Both fail with a filesystem_error whose code is
// std::errc::device_or_resource_busy and whose text carries this reason, in words the player can
// act on.
inline constexpr char kHeldOpenReason[] =
    "файл відкритий іншою програмою (можливо, запущеною грою); закрийте її і спробуйте ще раз";

// True on Windows when another program holds the file open without sharing it; always false on
// other systems, which have no such locks.
bool isHeldOpenByAnotherProgram(const std::filesystem::path& path);

// Puts a damaged file of the program's own aside for a look later, under the first free name of
// file.bad, file.bad.1, file.bad.2, ...: an older one is never replaced. Returns the new name.
// Throws std::filesystem::filesystem_error.
std::filesystem::path putFileAside(const std::filesystem::path& file);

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
// The fault fires once, on the writeFileReplacing or writeNewFile call after the next
// writesBefore ones, then resets itself.
void injectFault(Fault fault, int writesBefore = 0);

// Runs once, when the next write has its complete temporary file and is about to give it the
// target's name: a test stands in there for another program that creates that name or holds
// either file open.
using CommitHook = std::function<void(const std::filesystem::path& temporary,
                                      const std::filesystem::path& target)>;
void beforeNextCommit(CommitHook hook);

// Runs once, when the next rename that another program's hold refused is about to be tried again
// (only on Windows, where such holds exist): a test stands in there for that program, which may
// write the file before it lets go.
using RetryHook = std::function<void()>;
void beforeNextRetry(RetryHook hook);
} // namespace safewrite_testing
