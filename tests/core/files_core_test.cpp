// Validation, reading and applying settings files by paths the user picked: wide names, the
// platform's separators in messages, and number parsing under the platform's C++ runtime.
#include <gtest/gtest.h>
#include <locale>
#include <memory>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

#include "sandbox.h"
#include "storage/configeditor.h"
#include "storage/configmanager.h"
#include "storage/safewrite.h"
#include "validation/filevalidator.h"
#include "validation/numberparsing.h"

namespace fs = std::filesystem;

namespace {

// The spaces around 0.75 matter: the reader test expects "0.75" back, so trimming is covered,
// while the apply tests compare the copied bytes exactly, spaces included.
const char* const kCleanPreferences = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <scriptsPreferences>
    <soundPrefs><masterVolume> 0.75 </masterVolume></soundPrefs>
    <controlMode><arcadeMode><camera><sensitivity>0.3</sensitivity></camera></arcadeMode></controlMode>
    <fov>95</fov>
  </scriptsPreferences>
  <graphicsPreferences><colorGradingStrength>0.5</colorGradingStrength></graphicsPreferences>
  <devicePreferences><windowMode>1</windowMode><fullscreenRefresh>144</fullscreenRefresh></devicePreferences>
</root>
)";

// A relative path, so it lands in whatever the current directory is. Tests construct a Sandbox
// before touching it, otherwise the folder would appear in the directory the test program was
// started from.
const fs::path kFolder = u8(u8"Конфіги з пробілами");

} // namespace

TEST(Validator, AcceptsAWideNamedFile)
{
    Sandbox sandbox;
    const fs::path file = kFolder / u8(u8"мій конфіг.xml");
    writeAll(file, kCleanPreferences);

    const ValidationResult result = FileValidator().validateFile(file);

    EXPECT_TRUE(result.xmlValid) << result.xmlMessage;
    EXPECT_TRUE(result.structureValid);
    EXPECT_EQ(result.structureMessage, "OK");
    EXPECT_TRUE(result.valueWarnings.empty());
}

TEST(Validator, NamesMissingAndNonFilePathsWithPlatformSeparators)
{
    Sandbox sandbox;
    fs::create_directories(kFolder / u8(u8"підпапка"));

    const ValidationResult missing = FileValidator().validateFile(kFolder / u8(u8"немає.xml"));
    EXPECT_FALSE(missing.xmlValid);
    EXPECT_EQ(missing.xmlMessage,
              std::string(u8"Файл не знайдено: ") + u8"Конфіги з пробілами" + kSep + u8"немає.xml");

    const ValidationResult folder = FileValidator().validateFile(kFolder / u8(u8"підпапка"));
    EXPECT_FALSE(folder.xmlValid);
    EXPECT_EQ(folder.xmlMessage,
              std::string(u8"Шлях не є файлом: ") + u8"Конфіги з пробілами" + kSep + u8"підпапка");
}

TEST(Reader, ReadsAWideNamedFileAndNamesItInErrors)
{
    Sandbox sandbox;
    const fs::path file = kFolder / u8(u8"гра.xml");
    writeAll(file, kCleanPreferences);

    const FilteredSettings settings = ConfigEditor().getFilteredSettings(file);
    ASSERT_EQ(settings.count("Control Settings"), 1u);
    EXPECT_EQ(settings.at("Control Settings").front().first, "arcadeMode/sensitivity");
    EXPECT_EQ(settings.at("Sound Settings").front().second, "0.75");

    try {
        ConfigEditor().getFilteredSettings(kFolder / u8(u8"відсутній.xml"));
        // FAIL returns from the test body, so reaching it reports the missing exception and does
        // not fall through to the handler.
        FAIL() << "a missing file must not read";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  std::string(u8"Помилка завантаження XML: File was not found у файлі ") +
                      u8"Конфіги з пробілами" + kSep + u8"відсутній.xml");
    }
}

TEST(Apply, CopiesIntoTheGameFolderUnderAWideAppData)
{
    Sandbox sandbox;
    const fs::path appData = sandbox.root() / u8(u8"Роумінг");
    // The APPDATA folder has to exist before it is used, since a missing one is refused. The
    // game's own subfolders are left uncreated, so applying the file has to make them.
    fs::create_directory(appData);
    Sandbox::setAppData(appData);
    const fs::path chosen = kFolder / u8(u8"обраний.xml");
    writeAll(chosen, kCleanPreferences);

    ConfigManager().changeCurrentConfig(chosen);

    const fs::path game = appData / "Wargaming.net" / "WorldOfTanks" / "preferences.xml";
    EXPECT_EQ(readAll(game), kCleanPreferences);
    EXPECT_EQ(ConfigManager().getCurrentGameConfigPath(), game);
}

TEST(Apply, KeepsTheReplacedGameFileAsARestorePoint)
{
    Sandbox sandbox;
    const fs::path game = sandbox.appData() / "Wargaming.net" / "WorldOfTanks" / "preferences.xml";
    // A restore point made by parsing and writing out the XML, or with line ends translated, would
    // differ from these bytes: they hold CRLF line ends and a comment.
    writeAll(game, "<root>\r\n<!-- мої -->\r\n</root>");
    const fs::path chosen = kFolder / u8(u8"обраний.xml");
    writeAll(chosen, kCleanPreferences);

    const ReplaceOutcome outcome = ConfigManager().applyConfig(chosen);

    ASSERT_TRUE(outcome.replaced) << outcome.error;
    EXPECT_EQ(outcome.gameFile, game);
    const fs::path& restorePoint = outcome.restorePoint;
    EXPECT_EQ(restorePoint.parent_path(), fs::current_path() / "Restored Configs");
    // listFolder joins names with "|", so equality with one bare name also proves the folder holds
    // nothing else.
    EXPECT_EQ(listFolder(restorePoint.parent_path()), restorePoint.filename().u8string());
    EXPECT_EQ(readAll(restorePoint), "<root>\r\n<!-- мої -->\r\n</root>");
    EXPECT_EQ(readAll(game), kCleanPreferences);
}

TEST(Apply, ReadOnlyGameFileIsRefusedAndKept)
{
    Sandbox sandbox;
    const fs::path game = sandbox.appData() / "Wargaming.net" / "WorldOfTanks" / "preferences.xml";
    writeAll(game, "<root/>");
    // Has to follow writeAll, which could not open a read-only file for writing. On POSIX a rename
    // needs write access to the folder and not to the file it replaces, so the refusal cannot be
    // left to the rename itself.
    makeReadOnly(game);
    const fs::path chosen = u8(u8"обраний.xml");
    writeAll(chosen, kCleanPreferences);

    try {
        ConfigManager().changeCurrentConfig(chosen);
        FAIL() << "a read-only game file must not be replaced";
    } catch (const std::runtime_error& error) {
        const std::string prefix = u8"Помилка файлової системи при застосуванні конфігу: ";
        EXPECT_EQ(std::string(error.what()).substr(0, prefix.size()), prefix) << error.what();
    }
    EXPECT_EQ(readAll(game), "<root/>");
    EXPECT_EQ(listFolder(game.parent_path()), "preferences.xml");
}

#ifdef _WIN32
// Another program holding a file open without sharing it, as a running game may hold its settings.
class HeldOpen
{
public:
    // The sharing argument says what other opens may do while this one lasts. With 0 they fail
    // even for reading; with FILE_SHARE_READ they may read, but writing, deleting or renaming over
    // the file is refused. A failed open does not throw, so a test must check holding() before
    // relying on the hold.
    explicit HeldOpen(const fs::path& path, DWORD sharing = 0)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool holding() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Can be called repeatedly: the handle is marked invalid after closing, so the destructor does
    // not close it again when a test has let go early.
    void release()
    {
        if (holding())
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    // Puts bytes in place of the file's content through the hold, as the holding program would.
    bool overwrite(const std::string& bytes)
    {
        DWORD written = 0;
        // SetFilePointer returns the new position, so 0 means the rewind worked. The write then
        // starts at byte 0, and SetEndOfFile cuts the file where the write ended; without it,
        // shorter bytes would leave the old tail behind. The short-circuit keeps the file from
        // being cut after a failed or partial write.
        return SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) == 0 &&
               WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr) &&
               written == bytes.size() && SetEndOfFile(handle_);
    }

private:
    HANDLE handle_;
};

const std::string kHeldOpenText =
    u8"файл відкритий іншою програмою (можливо, запущеною грою); закрийте її і спробуйте ще раз";

// Held without any sharing, the game's file cannot even be copied to the restore point; held with
// reading shared, the copy is made and the replacement itself is refused.
TEST(HeldOpenFile, ApplyIsRefusedWithTheReasonAndLeavesTheGameFile)
{
    for (const DWORD sharing : {DWORD(0), DWORD(FILE_SHARE_READ)}) {
        SCOPED_TRACE(sharing);
        Sandbox sandbox;
        const fs::path game =
            sandbox.appData() / "Wargaming.net" / "WorldOfTanks" / "preferences.xml";
        writeAll(game, "<root/>");
        const fs::path chosen = u8(u8"обраний.xml");
        writeAll(chosen, kCleanPreferences);

        // Declared after the sandbox, so it is destroyed first and the folder can be removed even
        // when a fatal check leaves the test early.
        HeldOpen held(game, sharing);
        ASSERT_TRUE(held.holding());
        try {
            ConfigManager().changeCurrentConfig(chosen);
            FAIL() << "a game file held open by another program must not be replaced";
        } catch (const std::runtime_error& error) {
            const std::string text = error.what();
            const std::string prefix =
                sharing == 0 ? u8"Не вдалося створити резервну копію перед заміною: "
                             : u8"Помилка файлової системи при застосуванні конфігу: ";
            // rfind with position 0 can match just at the start, so a result of 0 means the
            // message begins with the prefix.
            EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
            EXPECT_NE(text.find(kHeldOpenText), std::string::npos) << text;
        }
        // With nothing shared, readAll could not open the file either, so the hold has to end
        // before the content is checked.
        held.release();
        EXPECT_EQ(readAll(game), "<root/>");
        EXPECT_EQ(listFolder(game.parent_path()), "preferences.xml");
    }
}

TEST(HeldOpenFile, SavingEditedSettingsIsRefusedWithTheReasonAndLeavesNoTrace)
{
    Sandbox sandbox;
    const fs::path config = kFolder / u8(u8"мій конфіг.xml");
    writeAll(config, kCleanPreferences);
    FilteredSettings settings = ConfigEditor().getFilteredSettings(config);
    // operator[] adds an empty list when the group is missing, and front() on an empty list is
    // undefined, so the fatal check has to come before the edit.
    ASSERT_FALSE(settings["Sound Settings"].empty());
    settings["Sound Settings"].front().second = "0.5";

    // Nothing is shared, so the save already fails when it loads the existing XML, which is the
    // step named by the expected prefix.
    HeldOpen held(config);
    ASSERT_TRUE(held.holding());
    try {
        ConfigEditor().saveFilteredSettings(config, settings);
        FAIL() << "a file held open by another program must not be replaced";
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        EXPECT_EQ(text.rfind(u8"Не вдалося завантажити файл для збереження: ", 0), 0u) << text;
        EXPECT_NE(text.find(kHeldOpenText), std::string::npos) << text;
    }
    held.release();
    EXPECT_EQ(readAll(config), kCleanPreferences);
    EXPECT_EQ(listFolder(kFolder), u8"мій конфіг.xml");
}

// Another program that holds a file open without sharing it for a while from its own thread, as
// a virus scanner or an indexer does with a file just written.
class BriefHold
{
public:
    // Returns after the thread has tried to open the file, so the hold is in place, or known to
    // have failed, before the caller goes on. path_ and milliseconds_ are set before the thread
    // starts because it reads them through the object pointer.
    BriefHold(const fs::path& path, DWORD milliseconds) : path_(path), milliseconds_(milliseconds)
    {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &BriefHold::run, this, 0, nullptr);
        WaitForSingleObject(ready_, INFINITE);
    }
    // Joins the thread before closing the handles, since the thread uses the event and members of
    // this object. Destroying the object therefore blocks until the hold has ended.
    ~BriefHold()
    {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    BriefHold(const BriefHold&) = delete;
    BriefHold& operator=(const BriefHold&) = delete;

    // Needs no lock: the thread writes held_ before setting the event, the constructor waits for
    // that event, and the value does not change afterwards.
    bool held() const { return held_; }

private:
    static DWORD WINAPI run(LPVOID self)
    {
        auto* hold = static_cast<BriefHold*>(self);
        const HANDLE handle = CreateFileW(hold->path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        hold->held_ = handle != INVALID_HANDLE_VALUE;
        // Signalled even when the open failed, otherwise the constructor would wait forever.
        SetEvent(hold->ready_);
        Sleep(hold->milliseconds_);
        if (hold->held_)
            CloseHandle(handle);
        return 0;
    }

    fs::path path_;
    DWORD milliseconds_;
    bool held_ = false;
    HANDLE ready_;
    HANDLE thread_;
};

// A look of 100 ms at the new file or at the one it replaces is waited out; a file held for good
// is refused with the reason, whichever of the two it is, and the target keeps its bytes.
TEST(HeldOpenFile, ABriefHoldDuringTheReplacementIsWaitedOut)
{
    struct Case
    {
        const char* held; // "target" or "temporary"
        bool forGood;
    };
    for (const Case c : {Case{"target", false}, Case{"temporary", false}, Case{"target", true},
                         Case{"temporary", true}}) {
        SCOPED_TRACE(std::string(c.held) + (c.forGood ? ", held for good" : ", held 100 ms"));
        Sandbox sandbox;
        const fs::path target = u8(u8"налаштування.xml");
        writeAll(target, "old");
        const bool holdTarget = std::string(c.held) == "target";

        std::unique_ptr<BriefHold> brief;
        std::unique_ptr<HeldOpen> forGood;
        const auto hold = [&](const fs::path& path) {
            if (c.forGood)
                forGood = std::make_unique<HeldOpen>(path);
            else
                brief = std::make_unique<BriefHold>(path, 100);
            EXPECT_TRUE(c.forGood ? forGood->holding() : brief->held());
        };
        // The target exists already and can be held up front. The temporary file appears inside
        // writeFileReplacing, so its hold is started from the hook, which runs just before the new
        // file takes the target's name.
        if (holdTarget)
            hold(target);
        else
            safewrite_testing::beforeNextCommit(
                [&](const fs::path& temporary, const fs::path&) { hold(temporary); });

        std::string failure;
        try {
            writeFileReplacing(target, "new");
        } catch (const fs::filesystem_error& error) {
            failure = error.what();
            // Comparing two error_code objects checks the category as well as the number, so a raw
            // Windows sharing-violation code would not match; the error has to arrive as the
            // generic busy code.
            EXPECT_EQ(error.code(), std::make_error_code(std::errc::device_or_resource_busy));
        }
        // The hook captures locals of this pass by reference, so it is cleared before they go out
        // of scope.
        safewrite_testing::beforeNextCommit(nullptr);
        // Both holds end before the files are read: resetting brief waits for its thread to
        // finish, and resetting forGood closes its handle.
        brief.reset();
        forGood.reset();

        if (c.forGood) {
            EXPECT_NE(failure.find(kHeldOpenText), std::string::npos) << failure;
            EXPECT_EQ(readAll(target), "old");
        } else {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(readAll(target), "new");
        }
        // A temporary file that another program holds for good cannot be removed while it does.
        if (!c.forGood || holdTarget) {
            EXPECT_EQ(listFolder("."), u8"AppData|налаштування.xml");
        }
    }
}

// A program that holds the game's file while the replacement waits for it (a launcher, an editor)
// and writes it meanwhile keeps its write, and no restore point stays for a replacement that did
// not happen; one that only holds it lets the replacement through once it lets go.
TEST(HeldOpenFile, AWriteWhileTheReplacementWaitsIsNeverOverwritten)
{
    for (const bool writes : {true, false}) {
        SCOPED_TRACE(writes ? "written while held" : "only held");
        Sandbox sandbox;
        const fs::path game =
            sandbox.appData() / "Wargaming.net" / "WorldOfTanks" / "preferences.xml";
        writeAll(game, "<root>old</root>");
        const fs::path chosen = u8(u8"обраний.xml");
        writeAll(chosen, kCleanPreferences);

        // Reading is shared, so the file is read and kept, and only the rename waits.
        HeldOpen held(game, FILE_SHARE_READ);
        ASSERT_TRUE(held.holding());
        // Shows that the rename was refused at least once; without it the test could pass with the
        // hold having had no effect.
        bool retried = false;
        // Runs on the way to a repeated attempt. The write has to come before the release, as
        // overwrite uses the handle that release closes.
        safewrite_testing::beforeNextRetry([&] {
            retried = true;
            if (writes) {
                EXPECT_TRUE(held.overwrite("<root>launcher's</root>"));
            }
            held.release();
        });
        const ReplaceOutcome outcome = ConfigManager().applyConfig(chosen);
        safewrite_testing::beforeNextRetry(nullptr);
        held.release();

        EXPECT_TRUE(retried);
        if (writes) {
            EXPECT_FALSE(outcome.replaced);
            EXPECT_TRUE(outcome.changedMeanwhile);
            EXPECT_EQ(outcome.error,
                      u8"Файл налаштувань гри змінився під час заміни (можливо, його записала "
                      u8"гра), тому його не замінено. Спробуйте ще раз.");
            EXPECT_EQ(readAll(game), "<root>launcher's</root>");
            EXPECT_TRUE(outcome.restorePoint.empty());
            // The folder may be absent or empty; existence is tested first because listFolder
            // throws for a missing folder.
            EXPECT_TRUE(!fs::exists("Restored Configs") || listFolder("Restored Configs").empty());
        } else {
            ASSERT_TRUE(outcome.replaced) << outcome.error;
            EXPECT_EQ(readAll(game), kCleanPreferences);
            EXPECT_EQ(readAll(outcome.restorePoint), "<root>old</root>");
        }
        EXPECT_EQ(listFolder(game.parent_path()), "preferences.xml");
    }
}

TEST(HeldOpenFile, AChosenFileHeldOpenCannotBeReadAndSaysWhy)
{
    Sandbox sandbox;
    writeAll("source.xml", kCleanPreferences);
    HeldOpen held("source.xml");
    ASSERT_TRUE(held.holding());
    try {
        copyFileReplacing("source.xml", "copy.xml");
        FAIL() << "a file held open without sharing cannot be read";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::device_or_resource_busy));
        EXPECT_NE(std::string(error.what()).find(kHeldOpenText), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists("copy.xml"));
}
#endif

// One text with the results expected from both parsers. intValue and floatValue are compared when
// the matching flag is true; otherwise their zeros are placeholders.
struct NumberCase
{
    const char* text;
    bool isInt;
    int intValue;
    bool isFloat;
    float floatValue;
};

class NumberParsing : public testing::TestWithParam<NumberCase>
{
};

// Decimal comma and digit grouping, as a Ukrainian or German user's locale has them.
class CommaDecimals : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Under the comma locale, a stream that followed the global locale would read "0,5" as 0.5 and
// "1.234" as 1234. The table expects the first to be refused and the second to give 1.234.
TEST_P(NumberParsing, MatchesClassicStreamRulesWhateverTheGlobalLocale)
{
    const NumberCase& c = GetParam();
    // The locale takes ownership of the facet, which is why the bare new has no matching delete.
    // The call returns the previous global locale for restoring.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));

    // No table row has this value, so a parser that reports success without storing a result is
    // caught.
    int intValue = -12345;
    float floatValue = -12345.0f;
    const bool parsedInt = tryParseInt(c.text, intValue);
    const bool parsedFloat = tryParseFloat(c.text, floatValue);
    // Restored before the checks, so that their output and later tests do not run under the comma
    // locale.
    std::locale::global(previous);

    EXPECT_EQ(parsedInt, c.isInt);
    EXPECT_EQ(parsedFloat, c.isFloat);
    if (c.isInt) {
        EXPECT_EQ(intValue, c.intValue);
    }
    if (c.isFloat) {
        // Allows for rounding. 2147483647.0f is itself stored as 2147483648, since a float has 24
        // significant bits, so those two rows expect the same float.
        EXPECT_FLOAT_EQ(floatValue, c.floatValue);
    }
}

// The rows fix the edges: surrounding whitespace and a leading plus are accepted, leftover text
// such as "px" is not, and empty or blank text is no number. 2147483647 is the largest 32-bit int,
// so 2147483648 fails as an int but still parses as a float.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberParsing,
    testing::Values(
        NumberCase{"42", true, 42, true, 42.0f}, NumberCase{"  -7\t\n", true, -7, true, -7.0f},
        NumberCase{"+3", true, 3, true, 3.0f}, NumberCase{"0.75", false, 0, true, 0.75f},
        NumberCase{" 1e-1 ", false, 0, true, 0.1f}, NumberCase{"0,5", false, 0, false, 0.0f},
        NumberCase{"1.234", false, 0, true, 1.234f}, NumberCase{"1920px", false, 0, false, 0.0f},
        NumberCase{"2147483647", true, 2147483647, true, 2147483647.0f},
        NumberCase{"2147483648", false, 0, true, 2147483648.0f},
        NumberCase{"", false, 0, false, 0.0f}, NumberCase{"   ", false, 0, false, 0.0f}));

TEST(NumberParsingNull, NullTextIsNoNumber)
{
    int i = 0;
    float f = 0;
    EXPECT_FALSE(tryParseInt(nullptr, i));
    EXPECT_FALSE(tryParseFloat(nullptr, f));
}
