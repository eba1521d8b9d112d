/*
 * Turns the present moment and a file's modification time into local calendar form through the C
 * library, and checks such stamps or folds them into one sortable number.
 */
#include "storage/localtime.h"

#include <chrono>
#include <ctime>
#include <sys/stat.h>

namespace {

bool toLocal(std::time_t time, std::tm& local)
{
#ifdef _WIN32
    // The two platforms take the arguments in opposite order and report failure differently: a
    // nonzero code here, a null pointer from localtime_r.
    return localtime_s(&local, &time) == 0;
#else
    return localtime_r(&time, &local) != nullptr;
#endif
}

} // namespace

std::string formatLocalNow(const char* pattern)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    toLocal(now, local);
    char buffer[64];
    // strftime returns 0 when the text and its closing NUL do not fit in the buffer, which gives
    // an empty string.
    const std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &local);
    return std::string(buffer, length);
}

long long LocalStamp::key() const
{
    // 2024-03-05 07:08:09 becomes 20240305070809, so valid stamps compare in time order. The cast
    // comes first because the product outgrows a 32-bit int.
    return ((((static_cast<long long>(year) * 100 + month) * 100 + day) * 100 + hour) * 100 +
            minute) *
               100 +
           second;
}

bool LocalStamp::isValid() const
{
    static const int daysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month was checked above, so the index stays within the table; February 2024 allows 28 +
    // 1 days.
    return day <= daysIn[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::optional<LocalStamp> localModificationTime(const std::filesystem::path& file)
{
    // The system's own record in seconds since the epoch: std::filesystem's clock has no
    // conversion to local time before C++20.
#ifdef _WIN32
    struct _stat64 status;
    if (_wstat64(file.c_str(), &status) != 0)
        return std::nullopt;
    const std::time_t modified = static_cast<std::time_t>(status.st_mtime);
#else
    struct stat status;
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
    const std::time_t modified = status.st_mtime;
#endif
    std::tm local{};
    if (!toLocal(modified, local))
        return std::nullopt;
    // tm counts years from 1900 and months from 0: 124 and 2 mean March 2024.
    return LocalStamp{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec};
}
