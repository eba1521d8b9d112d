// The file-handling core as it behaves on the platform it runs on: separators, line ends, wide
// paths, read-only files.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "sandbox.h"
#include "storage/gamepaths.h"
#include "storage/logger.h"
#include "storage/pathtext.h"
#include "storage/profilemanager.h"
#include "storage/safewrite.h"

namespace fs = std::filesystem;

TEST(GamePath, FollowsAppDataWithPlatformSeparators)
{
    Sandbox sandbox;
    const fs::path appData = sandbox.root() / u8(u8"Дані програм");
    fs::create_directory(appData);
    Sandbox::setAppData(appData);

    const std::string path = pathToUtf8(gamePreferencesPath());

    // Just the tail is compared, as the temporary root differs between runs. The leading separator
    // makes the folder name match whole and not as the end of a longer one.
    const std::string expectedTail =
        kSep + u8"Дані програм" + kSep + "Wargaming.net" + kSep + "WorldOfTanks" + kSep +
        "preferences.xml";
    // Without this fatal check a shorter path would make the subtraction below wrap around and
    // substr throw.
    ASSERT_GE(path.size(), expectedTail.size());
    EXPECT_EQ(path.substr(path.size() - expectedTail.size()), expectedTail);
    EXPECT_FALSE(fs::exists(appData / "Wargaming.net"));
}

TEST(GamePath, UnusableAppDataIsNamedInUtf8)
{
    Sandbox sandbox;
    // A relative name that does not exist in the sandbox. The message is expected to repeat it as
    // it was set, in UTF-8 on Windows too, where the variable is set as wide characters.
    Sandbox::setAppData(u8(u8"Немає такої папки"));
    try {
        gamePreferencesPath();
        FAIL() << "a missing APPDATA folder must be refused";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  std::string(u8"Шлях APPDATA не існує або не є директорією: ") +
                      u8"Немає такої папки");
    }

    Sandbox::unsetAppData();
    try {
        gamePreferencesPath();
        FAIL() << "an unset APPDATA must be refused";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), u8"Не вдалося отримати системний шлях APPDATA.");
    }
}

// Has no Sandbox, since it needs the variable the system itself provides.
TEST(GamePath, RealRoamingFolderWhenTheSystemSetsOne)
{
    // Windows (and Wine) always define APPDATA; a Linux test machine usually does not.
    std::string appData;
#ifdef _WIN32
    if (const wchar_t* value = _wgetenv(L"APPDATA"))
        appData = fs::path(value).u8string();
#else
    if (const char* value = std::getenv("APPDATA"))
        appData = value;
#endif
    // An APPDATA that names no existing directory would be refused with an exception, so the test
    // is skipped and not failed.
    if (appData.empty() || !fs::is_directory(u8(appData.c_str())))
        GTEST_SKIP() << "no roaming folder on this system";

    EXPECT_EQ(pathToUtf8(gamePreferencesPath()), appData + kSep + "Wargaming.net" + kSep +
                                                     "WorldOfTanks" + kSep + "preferences.xml");
}

TEST(OperationLog, LinesEndWithThePlatformLineEnd)
{
    Sandbox sandbox;
    Logger logger;
    logger.logOperation("Application::Start", true, "");
    logger.logOperation("MainWindow::CheckFolders", false, u8"Помилка");

    const std::string log = readAll(fs::path("User Data") / "logs.txt");
    const std::string first = " | Application::Start | Result: [OK]" + kLineEnd;
    const std::string second =
        std::string(" | MainWindow::CheckFolders | Result: [NOK] | Details: ") + u8"Помилка" +
        kLineEnd;
    // Both lines begin with 19 bytes that are not compared. The total length is checked first, so
    // the offsets below stay in range and nothing extra can hide: the second line's text starts at
    // 19 + first.size() + 19.
    ASSERT_EQ(log.size(), 19 + first.size() + 19 + second.size()) << log;
    EXPECT_EQ(log.substr(19, first.size()), first);
    EXPECT_EQ(log.substr(19 + first.size() + 19), second);
}

TEST(OperationLog, UnopenableLogNamesItsPath)
{
    Sandbox sandbox;
    // A plain file takes the name of the folder that the log needs, so logs.txt cannot be opened
    // inside it.
    writeAll("User Data", "a file, not a folder");

    testing::internal::CaptureStderr();
    Logger().logOperation("Application::Start", true, "");
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(err, "ERROR: Could not open log file for writing: User Data" + kSep + "logs.txt" +
                       "\n");
}

TEST(Nickname, StoredWithoutLineEndAndReadBack)
{
    Sandbox sandbox;
    ProfileManager profile;
    profile.setName(u8"Козак Мамай");

    EXPECT_EQ(readAll(fs::path("User Data") / "userdata.txt"), u8"Козак Мамай");
    // Loading through a new object checks the stored file and not the name set on profile.
    EXPECT_EQ(ProfileManager().loadNameFromFile(), u8"Козак Мамай");
}

TEST(Nickname, HandEditedFileWithPlatformLineEnds)
{
    Sandbox sandbox;
    // The first line is the name. Its CR is dropped along with the line end, its surrounding
    // spaces are kept and the second line is ignored.
    writeAll(fs::path("User Data") / "userdata.txt", std::string(u8" Танкіст ") + "\r\nsecond\r\n");
    EXPECT_EQ(ProfileManager().loadNameFromFile(), u8" Танкіст ");
}

TEST(SafeWrite, ReplacesAnExistingFileInAWideNamedFolder)
{
    Sandbox sandbox;
    const fs::path folder = u8(u8"Мої конфіги");
    const fs::path target = folder / u8(u8"налаштування гри.xml");
    writeAll(target, "old content that is longer");

    // "new" is shorter than the old content, so writing over the file without truncating would
    // leave a tail for readAll to show.
    writeFileReplacing(target, "new");

    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(listFolder(folder), u8"налаштування гри.xml");
}

TEST(SafeWrite, RefusesAReadOnlyFile)
{
    Sandbox sandbox;
    const fs::path target = "preferences.xml";
    writeAll(target, "locked");
    makeReadOnly(target);

    try {
        writeFileReplacing(target, "replacement");
        FAIL() << "a read-only file must not be replaced";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::permission_denied));
    }
    EXPECT_EQ(readAll(target), "locked");
    EXPECT_EQ(listFolder("."), "AppData|preferences.xml");
}

TEST(SafeWrite, FailedRenameLeavesNoTrace)
{
    Sandbox sandbox;
    const fs::path target = "preferences.xml";
    writeAll(target, "original");

    safewrite_testing::injectFault(safewrite_testing::Fault::Rename);
    // The exception must arrive after the temporary file has been removed: the listing below,
    // which includes AppData from the sandbox, has room for no third name.
    EXPECT_THROW(writeFileReplacing(target, "replacement"), fs::filesystem_error);

    EXPECT_EQ(readAll(target), "original");
    EXPECT_EQ(listFolder("."), "AppData|preferences.xml");
}

// Another program creates the name after it was found free: the new file never replaces it.
TEST(SafeWrite, NewFileLeavesANameTakenMeanwhile)
{
    Sandbox sandbox;
    const fs::path target = u8(u8"копія.xml");
    // The hook gets the temporary path and the final name, and runs after the name was found free
    // but before the file takes it, which is where a real race would fall.
    safewrite_testing::beforeNextCommit(
        [](const fs::path&, const fs::path& name) { writeAll(name, "another program's"); });

    EXPECT_FALSE(writeNewFile(target, "new"));
    safewrite_testing::beforeNextCommit(nullptr);

    EXPECT_EQ(readAll(target), "another program's");
    EXPECT_EQ(listFolder("."), u8"AppData|копія.xml");

    // A folder occupies a name just as a file does. The free name after it shows that the earlier
    // refusals leave later writes working.
    fs::create_directory(u8(u8"папка.xml"));
    EXPECT_FALSE(writeNewFile(u8(u8"папка.xml"), "new"));
    EXPECT_TRUE(writeNewFile(u8(u8"нова.xml"), "new"));
    EXPECT_EQ(readAll(u8(u8"нова.xml")), "new");
    EXPECT_EQ(listFolder("."), u8"AppData|копія.xml|нова.xml|папка.xml");
}

#ifdef _WIN32
// The resolution that a write through a link or junction uses. Wine cannot make links, so what is
// checked here is that every other spelling of a file comes back as the file's own name.
TEST(FinalPath, EverySpellingOfAFileResolvesToItsOwnName)
{
    Sandbox sandbox;
    const fs::path folderName = u8(u8"Довга назва папки");
    const fs::path fileName = u8(u8"Налаштування гри.xml");
    writeAll(folderName / fileName, "x");
    fs::create_directory(folderName / "sub");
    // The root is resolved as well, because the temporary folder's path may itself hold short
    // names or links.
    const fs::path expected = finalPathOf(sandbox.root()) / folderName / fileName;
    EXPECT_TRUE(expected.is_absolute()) << expected.u8string();
    EXPECT_NE(expected.wstring().rfind(L"\\\\?\\", 0), 0u) << expected.u8string();

    std::wstring upper = (sandbox.root() / folderName / fileName).wstring();
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    wchar_t shortName[MAX_PATH];
    const DWORD shortLength = GetShortPathNameW((sandbox.root() / folderName / fileName).c_str(),
                                                shortName, MAX_PATH);
    // GetShortPathNameW returns 0 on failure and, when the buffer is too small, the size it needs.
    // A length below MAX_PATH means that shortName is filled, and it excludes the terminator.
    ASSERT_GT(shortLength, 0u);
    ASSERT_LT(shortLength, DWORD(MAX_PATH));

    const std::pair<const char*, fs::path> spellings[] = {
        {"relative", folderName / fileName},
        {"absolute", sandbox.root() / folderName / fileName},
        {"through sub\\..", sandbox.root() / folderName / "sub" / ".." / fileName},
        {"upper case", fs::path(upper)},
        {"short names", fs::path(std::wstring(shortName, shortLength))},
    };
    for (const auto& [what, spelling] : spellings)
        EXPECT_EQ(finalPathOf(spelling), expected) << what << ": " << spelling.u8string();

    // Folders resolve too, not just files.
    EXPECT_EQ(finalPathOf(folderName / "sub" / ".."), finalPathOf(sandbox.root()) / folderName);
    try {
        finalPathOf(folderName / u8(u8"немає.xml"));
        FAIL() << "a missing file has no final name";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::no_such_file_or_directory));
    }
}
#endif
