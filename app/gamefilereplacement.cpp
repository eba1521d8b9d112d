/*
 * Runs one replacement of the game's file and reports how it ended. The restore point is named
 * first, then one of three ends follows: the file changed meanwhile, the replacement failed, or it
 * succeeded. Only success updates the record of the last seen settings. An exception from replace
 * passes to the caller before anything is reported.
 */
#include "app/gamefilereplacement.h"

#include "app/commandoutput.h"
#include "app/gamechanges.h"
#include "storage/pathtext.h"

namespace {

void reportRestorePoint(const CommandOutput& output, const ReplaceOutcome& outcome)
{
    // An empty path means there is no copy to name, so neither the log nor the record gets an
    // entry.
    if (outcome.restorePoint.empty())
        return;
    const std::string name = pathToUtf8(outcome.restorePoint.filename());
    output.log(QStringLiteral("Автоматична резервна копія перед заміною: %1")
                   .arg(QString::fromStdString(name)));
    output.record("MainWindow::AutoBackup", true, name);
}

void reportChanged(const CommandOutput& output, const ReplaceOutcome& outcome,
                   const ReplacementTexts& texts)
{
    // Text and details fall back to the outcome's error separately, so a command may set one and
    // leave the other empty.
    output.report(gameFileChangedTitle(),
                  texts.changedText.isEmpty() ? QString::fromStdString(outcome.error)
                                              : texts.changedText,
                  false, texts.operation,
                  texts.changedDetails.empty() ? outcome.error : texts.changedDetails);
}

} // namespace

QString gameFileChangedTitle()
{
    return QStringLiteral("Файл налаштувань гри змінився");
}

ReplaceOutcome replaceGameFileAndReport(const CommandOutput& output,
                                        const std::function<ReplaceOutcome()>& replace,
                                        const ReplacementTexts& texts)
{
    const ReplaceOutcome outcome = replace();
    reportRestorePoint(output, outcome);
    // Tested before replaced, so that a file changed meanwhile gets its own title and text instead
    // of the general failure ones.
    if (outcome.changedMeanwhile) {
        reportChanged(output, outcome, texts);
        return outcome;
    }
    if (!outcome.replaced) {
        output.report(texts.failureTitle,
                      texts.failureText.arg(QString::fromStdString(outcome.error)), false,
                      texts.operation, outcome.error);
        return outcome;
    }
    // Before anything else runs: the watch then finds the settings it is told of as its own.
    rememberGameSettings();
    output.log(texts.successText);
    if (!texts.successTitle.isEmpty())
        output.box(texts.successTitle, texts.successText, false);
    output.record(texts.operation, true, texts.successDetails);
    return outcome;
}
