#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The current local time formatted with a strftime pattern, whole seconds only.
std::string formatLocalNow(const char* pattern);

// A local time as its fields, whole seconds: it sorts and shows without time-zone conversions.
struct LocalStamp
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    // YYYYMMDDhhmmss as one number, which sorts as the time does.
    long long key() const;
    // Whether the fields name a day of the calendar and a time of that day.
    bool isValid() const;
};

// The local time at which file was last written, whole seconds; empty when it cannot be read.
std::optional<LocalStamp> localModificationTime(const std::filesystem::path& file);
