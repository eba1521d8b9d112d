#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnvironment::TestEnvironment()
    : previousDir_(QDir::currentPath()),
      previousAppData_(qgetenv("APPDATA")),
      hadAppData_(qEnvironmentVariableIsSet("APPDATA"))
{
    QDir root(root_.path());
    root.mkpath(QStringLiteral("work"));
    root.mkpath(QStringLiteral("appdata"));
    QDir::setCurrent(workDir());
    qputenv("APPDATA", QFile::encodeName(appDataDir()));
}

TestEnvironment::~TestEnvironment()
{
    QDir::setCurrent(previousDir_);
    if (hadAppData_)
        qputenv("APPDATA", previousAppData_);
    else
        qunsetenv("APPDATA");
}

bool TestEnvironment::isValid() const
{
    return root_.isValid() && QDir::currentPath() == QFileInfo(workDir()).canonicalFilePath();
}

QString TestEnvironment::workDir() const
{
    return root_.filePath(QStringLiteral("work"));
}

QString TestEnvironment::appDataDir() const
{
    return root_.filePath(QStringLiteral("appdata"));
}

QString TestEnvironment::gamePreferencesPath() const
{
    return appDataDir() + QStringLiteral("/Wargaming.net/WorldOfTanks/preferences.xml");
}

static QString writeAt(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("test setup: cannot write %s", qPrintable(path));
    return QFileInfo(path).absoluteFilePath();
}

QString TestEnvironment::writeFile(const QString& relativePath, const QByteArray& bytes) const
{
    return writeAt(QDir(workDir()).filePath(relativePath), bytes);
}

QString TestEnvironment::writeGameFile(const QByteArray& bytes) const
{
    return writeAt(gamePreferencesPath(), bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString testDataPath(const QString& fileName)
{
    return QStringLiteral(TARNWICK_TEST_DATA_DIR "/") + fileName;
}
