#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A private world for one test: a temporary working directory (the program's folders live there)
// and APPDATA pointing at a temporary roaming folder. Both are restored when it goes away.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    bool isValid() const;
    QString workDir() const;
    // In the platform's own form (backslashes on Windows), as the system hands APPDATA out.
    QString appDataDir() const;
    // APPDATA/Wargaming.net/WorldOfTanks/preferences.xml (not created), in the same form.
    QString gamePreferencesPath() const;

    // Writes bytes to a path relative to the working directory (folders created) and returns the
    // absolute path.
    QString writeFile(const QString& relativePath, const QByteArray& bytes) const;
    // Puts bytes in place of the game's preferences.xml (folders created); returns its path in
    // the form gamePreferencesPath() gives.
    QString writeGameFile(const QByteArray& bytes) const;

private:
    QTemporaryDir root_;
    QString previousDir_;
    QString previousAppData_;
    bool hadAppData_ = false;
};

// Sets an environment variable to a path or text the way the system would hold it: on Windows in
// UTF-16, so that what the program reads back in wide characters is the same text.
void setEnvironmentText(const char* name, const QString& value);

// True when a Windows build runs in Wine, which lacks a few Windows services some cases need.
bool runningUnderWine();

// Whole-file helpers for assertions; an unreadable file gives an empty array.
QByteArray readBytes(const QString& path);
QString testDataPath(const QString& fileName);

// Dangling links and link loops make paths that exist yet cannot be used or even examined. Windows
// builds cannot make them: MinGW's C++ runtime has no symbolic links there, QFile::link makes a
// shortcut file instead, and Wine only pretends to create one. Those cases are skipped there.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_SYMBOLIC_LINKS()                                                              \
    QSKIP("Windows: this case needs a symbolic link, which this build cannot make there")
#else
#define SKIP_WITHOUT_SYMBOLIC_LINKS()                                                              \
    do {                                                                                           \
    } while (false)
#endif
