#include "storage/safewrite.h"

#include "storage/gamepaths.h"
#include "storage/pathtext.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using safewrite_testing::Fault;

namespace {

std::atomic<Fault> injectedFault{Fault::None};
std::atomic<int> writesBeforeFault{0};
safewrite_testing::CommitHook commitHook;
safewrite_testing::RetryHook retryHook;

void runCommitHook(const fs::path& temporary, const fs::path& target)
{
    if (!commitHook)
        return;
    const safewrite_testing::CommitHook hook = std::exchange(commitHook, nullptr);
    hook(temporary, target);
}

Fault takeInjectedFault()
{
    if (injectedFault.load() != Fault::None && writesBeforeFault.load() > 0) {
        --writesBeforeFault;
        return Fault::None;
    }
    return injectedFault.exchange(Fault::None);
}

[[noreturn]] void fail(const char* what, const fs::path& path, int errorNumber)
{
    throw fs::filesystem_error(what, path, std::error_code(errorNumber, std::generic_category()));
}

[[noreturn]] void fail(const char* what, const fs::path& path, std::errc error)
{
    throw fs::filesystem_error(what, path, std::make_error_code(error));
}

#ifdef _WIN32
bool heldOpenElsewhere(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Windows' own error texts come in the system's 8-bit code page, which is not UTF-8; errors with
// a portable meaning are reported through it instead.
[[noreturn]] void failWindows(const char* what, const fs::path& path, DWORD error)
{
    if (heldOpenElsewhere(error))
        throw fs::filesystem_error(std::string(what) + ": " + kHeldOpenReason, path,
                                   std::make_error_code(std::errc::device_or_resource_busy));
    const std::error_condition portable =
        std::system_category().default_error_condition(static_cast<int>(error));
    if (portable.category() == std::generic_category())
        fail(what, path, portable.value());
    throw fs::filesystem_error(what, path,
                               std::error_code(static_cast<int>(error), std::system_category()));
}

// Windows refuses to rename over a file that another program holds open with "access denied",
// the same answer a protected file gets; asking to open the file for deletion tells them apart.
bool heldOpenElsewhere(const fs::path& path)
{
    const HANDLE handle =
        CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return heldOpenElsewhere(GetLastError());
    CloseHandle(handle);
    return false;
}

// Why a file cannot be opened for reading, asked of Windows itself: the C library reports a
// sharing violation only as "permission denied".
[[noreturn]] void failOpeningForRead(const fs::path& source)
{
    const HANDLE handle = CreateFileW(source.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        failWindows("cannot read file", source, GetLastError());
    CloseHandle(handle);
    fail("cannot read file", source, EIO);
}
#endif

std::string randomSuffix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string suffix(8, 'x');
    for (char& c : suffix)
        c = alphabet[pick(generator)];
    return suffix;
}

// Windows answers "path not found" when a folder on the way is a file; the reason the player can
// act on is the one other systems give.
int creationError(const fs::path& folder, int error)
{
#ifdef _WIN32
    if (error == ENOENT) {
        std::error_code ignored;
        for (fs::path step = folder; !step.empty(); step = step.parent_path()) {
            const fs::file_status status = fs::status(step, ignored);
            if (fs::exists(status))
                return fs::is_directory(status) ? error : ENOTDIR;
            if (step == step.parent_path())
                break;
        }
    }
#else
    (void)folder;
#endif
    return error;
}

// A file descriptor for a new, exclusively created file, closed on every path out. Bytes written
// to it gather in a buffer of a fixed, modest size before they go to the file.
class TemporaryFile final : public ByteSink
{
public:
    TemporaryFile(const fs::path& folder, const fs::path& targetName, Fault armed) : armed_(armed)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = folder / fs::u8path("." + targetName.u8string() + ".tmp-" + randomSuffix());
            if (armed == Fault::CreateTemporary)
                fail("cannot create temporary file", path_, EIO);
#ifdef _WIN32
            fd_ = _wopen(path_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                         _S_IREAD | _S_IWRITE);
#else
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
            if (fd_ >= 0)
                return;
            if (errno != EEXIST)
                fail("cannot create temporary file", path_, creationError(folder, errno));
        }
        fail("cannot create temporary file", path_, EEXIST);
    }

    ~TemporaryFile()
    {
        closeQuietly();
        if (!committed_) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(std::string_view bytes) override
    {
        if (bytes.size() > kBufferSize - buffered_) {
            flush();
            // A piece larger than the buffer goes straight through.
            if (bytes.size() >= kBufferSize) {
                writeToFile(bytes);
                return;
            }
        }
        std::copy(bytes.begin(), bytes.end(), buffer_.get() + buffered_);
        buffered_ += bytes.size();
    }

    void syncAndClose(Fault armed)
    {
        flush();
        if (armed == Fault::Sync)
            fail("cannot flush temporary file", path_, EIO);
#ifdef _WIN32
        const bool synced = _commit(fd_) == 0;
        const bool closed = _close(fd_) == 0;
#else
        const bool synced = ::fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
#endif
        const int errorNumber = errno;
        fd_ = -1;
        if (!synced || !closed)
            fail("cannot flush temporary file", path_, errorNumber);
    }

    const fs::path& path() const
    {
        return path_;
    }
    void markCommitted()
    {
        committed_ = true;
    }

private:
    // Large enough that a 20 MB file takes a few hundred system calls, small enough to stay in
    // the cache and out of the way of the page-fault cost a file-sized buffer has.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    void flush()
    {
        writeToFile(std::string_view(buffer_.get(), buffered_));
        buffered_ = 0;
    }

    void writeToFile(std::string_view bytes)
    {
        if (armed_ == Fault::Write)
            fail("cannot write temporary file", path_, ENOSPC);
        while (!bytes.empty()) {
            const unsigned chunk =
                static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
#ifdef _WIN32
            const int written = _write(fd_, bytes.data(), chunk);
#else
            const ssize_t written = ::write(fd_, bytes.data(), chunk);
#endif
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                fail("cannot write temporary file", path_, errno);
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    void closeQuietly()
    {
        if (fd_ < 0)
            return;
#ifdef _WIN32
        _close(fd_);
#else
        ::close(fd_);
#endif
        fd_ = -1;
    }

    fs::path path_;
    int fd_ = -1;
    bool committed_ = false;
    Fault armed_;
    std::unique_ptr<char[]> buffer_{new char[kBufferSize]};
    std::size_t buffered_ = 0;
};

// What a look at the target just before a rename finds.
enum class TargetLook
{
    AsExpected,
    Changed,
    // Another program holds it so that it cannot even be read now (only Windows has such holds).
    HeldOpen,
};

// Whether target holds expected, or, when expected is empty, does not exist.
TargetLook lookAtTarget(const fs::path& target, const ExpectedContent& expected)
{
    const fs::file_status status = fs::symlink_status(target);
    if (!fs::exists(status))
        return expected ? TargetLook::Changed : TargetLook::AsExpected;
    if (!expected || !fs::is_regular_file(status))
        return TargetLook::Changed;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(target, error);
    if (error || size != expected->size())
        return TargetLook::Changed;
    try {
        return readFileBytes(target) == *expected ? TargetLook::AsExpected : TargetLook::Changed;
    } catch (const fs::filesystem_error& failure) {
        // A target that cannot be read is taken as changed, unless a hold explains it: that
        // program may yet let go without having written anything.
        return failure.code() == std::errc::device_or_resource_busy ? TargetLook::HeldOpen
                                                                    : TargetLook::Changed;
    }
}

#ifdef _WIN32
void runRetryHook()
{
    if (retryHook)
        std::exchange(retryHook, nullptr)();
}

// A virus scanner or an indexer opens a freshly written file for a moment, and a rename meanwhile
// fails as if the file were locked for good; a few tries over about a quarter of a second let it
// finish first. The program that held the file may have written it meanwhile (a launcher, an
// editor), so lookFirst, when given, looks at the target before every try. Returns the last error,
// ERROR_SUCCESS once the file is moved, none when lookFirst found the target changed.
std::optional<DWORD> moveFile(const fs::path& from, const fs::path& to, DWORD flags,
                              const std::function<TargetLook()>& lookFirst = {})
{
    constexpr int attempts = 6;
    constexpr DWORD pauseMilliseconds = 50;
    for (int attempt = 1;; ++attempt) {
        const TargetLook look = lookFirst ? lookFirst() : TargetLook::AsExpected;
        if (look == TargetLook::Changed)
            return std::nullopt;
        DWORD error = ERROR_SHARING_VIOLATION;
        if (look == TargetLook::AsExpected) {
            if (MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH))
                return ERROR_SUCCESS;
            error = GetLastError();
        }
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) ||
            attempt == attempts)
            return error;
        Sleep(pauseMilliseconds);
        runRetryHook();
    }
}

// Windows refuses to rename a file that another program holds open, the new one or the one it
// replaces, with "access denied", the same answer a protected file gets.
[[noreturn]] void failMoving(const fs::path& from, const fs::path& to, DWORD error)
{
    if (error == ERROR_ACCESS_DENIED && (heldOpenElsewhere(to) || heldOpenElsewhere(from)))
        error = ERROR_SHARING_VIOLATION;
    failWindows("cannot replace file", to, error);
}
#endif

// Renames over the target unless expected is given and the target no longer holds it, which is
// looked at as late as can be: after any other program's last chance to write the target that a
// test stands in for, and again before every further try. Returns false, the temporary file left
// to its owner, when the target changed.
bool renameOver(const fs::path& from, const fs::path& to, Fault armed,
                const ExpectedContent* expected)
{
    if (armed == Fault::Rename)
        fail("cannot replace file", to, EIO);
    runCommitHook(from, to);
    const auto look = [&to, expected] {
        return expected ? lookAtTarget(to, *expected) : TargetLook::AsExpected;
    };
#ifdef _WIN32
    const std::optional<DWORD> error = moveFile(from, to, MOVEFILE_REPLACE_EXISTING, look);
    if (!error)
        return false;
    if (*error != ERROR_SUCCESS)
        failMoving(from, to, *error);
#else
    if (look() != TargetLook::AsExpected)
        return false;
    if (std::rename(from.c_str(), to.c_str()) != 0)
        fail("cannot replace file", to, errno);
#endif
    return true;
}

#ifndef _WIN32
int renameNoReplace(const fs::path& from, const fs::path& to)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#elif defined(SYS_renameat2)
    constexpr unsigned noReplace = 1; // RENAME_NOREPLACE, which older C libraries do not name
    return static_cast<int>(
        ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), noReplace));
#else
    errno = ENOSYS;
    return -1;
#endif
}
#endif

// Gives the temporary file the target's name only while no other entry has that name, in one
// step, so that a file another program creates meanwhile is never replaced. False when the name
// is taken.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to, Fault armed)
{
    if (armed == Fault::Rename)
        fail("cannot create file", to, EIO);
    runCommitHook(from, to);
#ifdef _WIN32
    const DWORD error = *moveFile(from, to, 0);
    if (error == ERROR_SUCCESS)
        return true;
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return false;
    failMoving(from, to, error);
#else
    if (renameNoReplace(from, to) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        fail("cannot create file", to, errno);
    // An older kernel or a file system without the flag: a hard link claims the name just as
    // atomically.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST)
            return false;
        fail("cannot create file", to, errno);
    }
    ::unlink(from.c_str());
    return true;
#endif
}

void syncFolder(const fs::path& folder)
{
#ifndef _WIN32
    // Makes the rename itself durable; a file system that cannot do it is no reason to fail.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)folder;
#endif
}

// Root may write whatever it likes, so the permission bits are checked as well: a file that
// allows no write at all (on Windows, one with the read-only attribute) is never replaced.
bool allowsWriting(const fs::path& file, fs::perms permissions)
{
    const fs::perms writeBits =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((permissions & writeBits) == fs::perms::none)
        return false;
#ifdef _WIN32
    (void)file;
    return true;
#else
    // Renaming over a file needs only the folder's permission; the file's own decides here, so
    // that a file of another user is not replaced through a folder everyone may write.
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
#endif
}

#ifdef _WIN32
// MinGW's runtime cannot tell a symbolic link from the file it leads to, and a rename over the
// link would put a plain file in its place; Windows itself names the file behind a reparse point.
// A link that leads nowhere is refused with the reason.
fs::path finalTarget(const fs::path& target)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return target;
    return finalPathOf(target);
}
#else
// The file a symbolic link leads to, through any chain of links, so that the new content
// replaces that file and the link stays a link. A path that is no link is its own target.
fs::path finalTarget(const fs::path& target)
{
    fs::path current = target;
    for (int hops = 0; fs::is_symlink(fs::symlink_status(current)); ++hops) {
        if (hops == 40)
            fail("cannot replace file", target, std::errc::too_many_symbolic_link_levels);
        const fs::path next = fs::read_symlink(current);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}
#endif

fs::path folderOf(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The game's file is written by its one writer only (see GameFileWriter).
void refuseGameFile(const fs::path& target)
{
    if (!GameFileWriter::writing() && hasGameFileName(target) && isGamePreferencesFile(target))
        fail("a game client's settings file is written only through its own path", target,
             std::errc::operation_not_permitted);
}

bool replaceFile(const fs::path& requested, const std::function<void(ByteSink&)>& produce,
                 const ExpectedContent* expected)
{
    Fault armed = takeInjectedFault();

    const fs::path target = finalTarget(requested);
    refuseGameFile(target);
    const fs::file_status status = fs::status(target);
    const bool replacing = fs::exists(status);
    if (replacing) {
        if (fs::is_directory(status))
            fail("cannot replace file", target, std::errc::is_a_directory);
        if (!allowsWriting(target, status.permissions()))
            fail("cannot replace file", target, std::errc::permission_denied);
    }

    const fs::path folder = folderOf(target);
    TemporaryFile temporary(folder, target.filename(), armed);
    produce(temporary);
    temporary.syncAndClose(armed);
    if (replacing)
        fs::permissions(temporary.path(), status.permissions(), fs::perm_options::replace);
    if (!renameOver(temporary.path(), target, armed, expected))
        return false;
    temporary.markCommitted();
    syncFolder(folder);
    return true;
}

} // namespace

void writeFileReplacing(const fs::path& requested, std::string_view bytes)
{
    writeFileReplacing(requested, [bytes](ByteSink& sink) { sink.write(bytes); });
}

void writeFileReplacing(const fs::path& requested, const std::function<void(ByteSink&)>& produce)
{
    replaceFile(requested, produce, nullptr);
}

bool writeFileReplacingIfUnchanged(const fs::path& target, const ExpectedContent& expected,
                                   const std::function<void(ByteSink&)>& produce)
{
    return replaceFile(target, produce, &expected);
}

bool writeFileReplacingIfUnchanged(const fs::path& target, const ExpectedContent& expected,
                                   std::string_view bytes)
{
    return writeFileReplacingIfUnchanged(target, expected,
                                         [bytes](ByteSink& sink) { sink.write(bytes); });
}

bool writeNewFile(const fs::path& path, std::string_view bytes)
{
    Fault armed = takeInjectedFault();
    refuseGameFile(path);

    const fs::path folder = folderOf(path);
    TemporaryFile temporary(folder, path.filename(), armed);
    temporary.write(bytes);
    temporary.syncAndClose(armed);
    if (!renameWithoutReplacing(temporary.path(), path, armed))
        return false;
    temporary.markCommitted();
    syncFolder(folder);
    return true;
}

fs::path writeNewNumberedFile(const fs::path& folder, const std::string& stem,
                              const std::string& extension, std::string_view bytes,
                              const std::function<bool(const fs::path&)>& isTheCopy)
{
    constexpr int lastNumber = 99;
    fs::path candidate;
    for (int number = 1; number <= lastNumber; ++number) {
        // '.' < '_' < any digit: the numbered names sort after the plain one.
        char suffix[8] = "";
        if (number > 1)
            std::snprintf(suffix, sizeof suffix, "_%02d", number);
        candidate = folder / fs::u8path(stem + suffix + extension);
        if (!fs::exists(fs::symlink_status(candidate)) && writeNewFile(candidate, bytes))
            return candidate;
        // Taken, perhaps only just now by another program; anything there, a link or a folder
        // included, belongs to someone else unless the caller knows it for the copy.
        if (isTheCopy && isTheCopy(candidate))
            return candidate;
    }
    throw fs::filesystem_error("no free name for the new file", candidate,
                               std::make_error_code(std::errc::file_exists));
}

std::string readFileBytes(const fs::path& source)
{
    const fs::file_status status = fs::status(source);
    if (!fs::exists(status))
        fail("cannot read file", source, std::errc::no_such_file_or_directory);
    if (fs::is_directory(status))
        fail("cannot read file", source, std::errc::is_a_directory);

    std::ifstream in(source, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
#ifdef _WIN32
        failOpeningForRead(source);
#else
        fail("cannot read file", source, errno != 0 ? errno : EIO);
#endif
    }
    try {
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad())
            fail("cannot read file", source, EIO);
        return bytes;
    } catch (const std::ios_base::failure&) {
        // The file buffer reports a read error part-way (a yanked drive) by throwing.
        fail("cannot read file", source, EIO);
    }
}

bool fileHoldsBytes(const fs::path& file, std::string_view bytes)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return false;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size != bytes.size())
        return false;
    try {
        return readFileBytes(file) == bytes;
    } catch (const std::exception&) {
        return false;
    }
}

fs::path putFileAside(const fs::path& file)
{
    for (int n = 0;; ++n) {
        fs::path aside = file;
        aside += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
        if (fs::exists(fs::symlink_status(aside)))
            continue;
        fs::rename(file, aside);
        return aside;
    }
}

void copyFileReplacing(const fs::path& source, const fs::path& target)
{
    writeFileReplacing(target, readFileBytes(source));
}

bool isHeldOpenByAnotherProgram(const fs::path& path)
{
#ifdef _WIN32
    return heldOpenElsewhere(path);
#else
    (void)path;
    return false;
#endif
}

#ifdef _WIN32
fs::path finalPathOf(const fs::path& existing)
{
    // Attributes only: asking for them is allowed even while another program holds the file
    // open without sharing it.
    const HANDLE handle = CreateFileW(existing.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        failWindows("cannot resolve path", existing, GetLastError());
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = 0;
    DWORD error = ERROR_SUCCESS;
    for (;;) {
        length = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            error = GetLastError();
        if (length < name.size())
            break;
        name.resize(length); // too small: length is the size needed, its final null included
    }
    CloseHandle(handle);
    if (length == 0)
        failWindows("cannot resolve path", existing, error);
    name.resize(length);
    // The answer comes in the long-path form; the program names files in the everyday one.
    static const std::wstring uncPrefix = L"\\\\?\\UNC\\";
    static const std::wstring longPrefix = L"\\\\?\\";
    if (name.compare(0, uncPrefix.size(), uncPrefix) == 0)
        name.replace(0, uncPrefix.size(), L"\\\\");
    else if (name.compare(0, longPrefix.size(), longPrefix) == 0)
        name.erase(0, longPrefix.size());
    return fs::path(name);
}
#endif

void safewrite_testing::injectFault(Fault fault, int writesBefore)
{
    writesBeforeFault = writesBefore;
    injectedFault = fault;
}

void safewrite_testing::beforeNextCommit(CommitHook hook)
{
    commitHook = std::move(hook);
}

void safewrite_testing::beforeNextRetry(RetryHook hook)
{
    retryHook = std::move(hook);
}
