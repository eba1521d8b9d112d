#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// The known settings of one preferences file: category name -> (key, value) pairs in reading
// order. All strings are UTF-8.
using FilteredSettings = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;
