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
    QString appDataDir() const;
    // APPDATA/Wargaming.net/WorldOfTanks/preferences.xml (not created).
    QString gamePreferencesPath() const;

    // Writes bytes to a path relative to the working directory (folders created) and returns the
    // absolute path.
    QString writeFile(const QString& relativePath, const QByteArray& bytes) const;
    // Puts bytes in place of the game's preferences.xml (folders created); returns its path.
    QString writeGameFile(const QByteArray& bytes) const;

private:
    QTemporaryDir root_;
    QString previousDir_;
    QByteArray previousAppData_;
    bool hadAppData_ = false;
};

// Whole-file helpers for assertions; an unreadable file gives an empty array.
QByteArray readBytes(const QString& path);
QString testDataPath(const QString& fileName);

// A link loop makes a path whose status cannot even be read. MinGW's C++ runtime cannot create
// symbolic links on Windows (and an ordinary Windows account may not), so the cases built on one
// are skipped there.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_SYMBOLIC_LINKS()                                                              \
    QSKIP("Windows: std::filesystem cannot create the symbolic link this case needs")
#else
#define SKIP_WITHOUT_SYMBOLIC_LINKS()                                                              \
    do {                                                                                           \
    } while (false)
#endif
