#pragma once

#include <filesystem>
#include <string>

// Paths cross into messages as UTF-8 text and UTF-8 text becomes paths, on every platform
// (on Windows the native form is UTF-16).
std::string pathToUtf8(const std::filesystem::path& path);
std::filesystem::path utf8ToPath(const std::string& text);
