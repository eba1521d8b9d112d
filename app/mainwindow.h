#pragma once

#include "assistant/aichatsession.h"
#include "gamefile/commandoutput.h"
#include "storage/logger.h"

#include <QMainWindow>
#include <QString>
#include <functional>

class ClientRow;
class GameChangesNote;
class GameFileMonitor;
class QAction;

QT_BEGIN_NAMESPACE
namespace Ui {
class MainWindow;
}
QT_END_NAMESPACE

// The main window: its layout, menus and log area, and one short slot per button or action that
// hands the work to its command.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The title while World of Tanks is chosen; another client's name makes it "Tarnwick — <name>".
    void setBaseTitle(const QString& title);

public slots:
    // Another start of Tarnwick in this folder asked for this window: restored when minimised,
    // raised and activated, and the log says so.
    void showAgain();
    // The lock of another computer was found in this folder and taken over: the log says so.
    void reportForeignLock(const QString& host);
    // Keeps a copy of the game's file when it changed since the newest copy, and thins out the
    // copies made so; main() runs it once the window is shown.
    void saveStartupCopy();
    // Compares the game's known settings with those Tarnwick saw last and, when some differ,
    // shows the note that says how many; the first call starts watching the game's file, whose
    // changes call it again. main() runs it once the window is shown, after saveStartupCopy().
    void checkGameChanges();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void onCheckFoldersClicked();
    void onExitClicked();
    void onHelpButtonClicked();
    void onStatsButtonClicked();
    void onAIChatButtonClicked();
    void onApiKeysTriggered();
    void onBackupsTriggered();
    void onAboutTriggered();
    void onAboutQtTriggered();
    // Lists the clients in their row and enables taking settings from another client while its
    // file is there.
    void refreshClients();

private:
    void setupConnections();
    void setupSettingsMenu();
    void setupToolsMenu();
    void setupHelpMenu();
    void setupGameChangesNote();
    // The row "Клієнт гри:" above the command buttons.
    void setupClientRow();
    void updateTitle();
    // Shrinks the window, down to its minimum, and moves it until its frame is inside the screen's
    // free area, as a large display scale needs.
    void fitIntoScreen();
    void keepLogAtItsEnd();
    void appendLog(const QString& message);
    // Opens a modal dialog, logging its opening and its closing; prepare, when given, sees the
    // dialog before it runs.
    template <typename Dialog>
    void runDialog(const QString& openingText, const char* operation, const QString& closedText,
                   const std::function<void(Dialog&)>& prepare = {});
    // Runs a modal window shown by show, logged as runDialog logs a dialog.
    void runLogged(const QString& openingText, const char* operation, const QString& closedText,
                   const std::function<void()>& show);

    Ui::MainWindow* ui;
    Logger logger_;
    // Declared after logger_, which it reports to.
    CommandOutput output_;
    // The AI chat, carried on each time it is opened until the program ends.
    AIChatSession aiChat_;
    GameChangesNote* gameChangesNote_;
    GameFileMonitor* monitor_;
    ClientRow* clientRow_ = nullptr;
    QAction* takeFromClientAction_ = nullptr;
    QString baseTitle_ = QStringLiteral("Tarnwick by Feldane");
    bool fittedIntoScreen_ = false;
    // Whether the log shows its newest line.
    bool logAtItsEnd_ = true;

    friend class MainWindowTest;
};
