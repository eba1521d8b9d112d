#pragma once

#include <string>

// The current local time formatted with a strftime pattern, whole seconds only.
std::string formatLocalNow(const char* pattern);
