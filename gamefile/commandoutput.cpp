/*
 * Passes a command's results to a log callback, a message box and an operation logger; report()
 * uses all three. The callback is copied, but the Logger is only referred to, so it must outlive
 * this object and the ones withBoxParent() makes.
 */
#include "gamefile/commandoutput.h"

#include "storage/logger.h"
#include "validation/plainmessagebox.h"

#include <filesystem>
#include <utility>

CommandOutput::CommandOutput(QWidget* boxParent, std::function<void(const QString&)> logLine,
                             Logger& logger)
    : boxParent_(boxParent), logLine_(std::move(logLine)), logger_(logger)
{
}

CommandOutput CommandOutput::withBoxParent(QWidget* boxParent) const
{
    return CommandOutput(boxParent, logLine_, logger_);
}

void CommandOutput::log(const QString& line) const
{
    logLine_(line);
}

void CommandOutput::record(const std::string& operation, bool success,
                           const std::string& details) const
{
    logger_.logOperation(operation, success, details);
}

void CommandOutput::box(const QString& title, const QString& text, bool warning) const
{
    showPlainMessage(boxParent_, warning ? QMessageBox::Warning : QMessageBox::Information, title,
                     text);
}

void CommandOutput::report(const QString& title, const QString& text, bool success,
                           const std::string& operation, const std::string& details) const
{
    log(text);
    box(title, text, !success);
    record(operation, success, details);
}

std::string failureMessage(const std::exception& error, const char* fileSystemPrefix)
{
    // Depends on the error's real type, so callers must catch by reference: a copy sliced to
    // std::exception would get no prefix. The prefix is joined as it stands and must bring its own
    // separator.
    if (dynamic_cast<const std::filesystem::filesystem_error*>(&error))
        return std::string(fileSystemPrefix) + error.what();
    return error.what();
}
