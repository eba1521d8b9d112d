/*
 * Formats an operation as one text line (local time, name, OK or NOK, details if given) and
 * appends it to a log under the working directory, making the folder on demand and opening the
 * file afresh in each call, so that nothing is held between calls.
 */
#include "storage/logger.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "storage/localtime.h"
#include "storage/pathtext.h"

namespace fs = std::filesystem;

void Logger::logOperation(const std::string& operation, bool success, const std::string& details)
{
    try {
        const fs::path folder = "User Data";
        const fs::path file = folder / "logs.txt";

        if (!fs::exists(folder)) {
            try {
                // Caught here and not by the outer handler, so that the message names the folder
                // and the call ends before trying a file that has nowhere to go.
                fs::create_directory(folder);
            } catch (const fs::filesystem_error& error) {
                std::cerr << "CRITICAL ERROR: Could not create log directory '" << pathToUtf8(folder)
                          << "'. Error: " << error.what() << std::endl;
                return;
            }
        }

        std::ofstream out(file, std::ios::out | std::ios::app);
        if (!out.is_open()) {
            std::cerr << "ERROR: Could not open log file for writing: " << pathToUtf8(file)
                      << std::endl;
            return;
        }

        out << formatLocalNow("%Y-%m-%d_%H:%M:%S") << " | " << operation << " | Result: ["
            << (success ? "OK" : "NOK") << "]";
        if (!details.empty())
            out << " | Details: " << details;
        out << std::endl;
    } catch (const fs::filesystem_error& error) {
        std::cerr << "Filesystem error during logging: " << error.what() << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "Standard exception during logging: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "Unknown error during logging." << std::endl;
    }
}
