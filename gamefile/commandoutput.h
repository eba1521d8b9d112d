#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

class Logger;
class QWidget;

// The three places every command reports in: the main window's log area, a message box over the
// window, and the operation log. Command flows that live outside the window get one of these.
class CommandOutput
{
public:
    CommandOutput(QWidget* boxParent, std::function<void(const QString&)> logLine, Logger& logger);

    void log(const QString& line) const;
    void record(const std::string& operation, bool success, const std::string& details) const;
    void box(const QString& title, const QString& text, bool warning) const;

    // The same text in the log area and in a box, and a record of the operation: a success with an
    // information box, or a failure with a warning box.
    void report(const QString& title, const QString& text, bool success,
                const std::string& operation, const std::string& details) const;

    QWidget* boxParent() const { return boxParent_; }
    // The same log area and operation log, with boxes over another window (a dialog of its own).
    CommandOutput withBoxParent(QWidget* boxParent) const;

private:
    QWidget* boxParent_;
    std::function<void(const QString&)> logLine_;
    Logger& logger_;
};

// A failure's text for the player: a file-system error gets the command's Ukrainian prefix; any
// other message passes unchanged.
std::string failureMessage(const std::exception& error, const char* fileSystemPrefix);
