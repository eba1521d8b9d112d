/*
 * Carries one change of the game's file from the check for a running game to the report of its
 * outcome. changeGameFile() leaves the making and writing of the bytes to replaceGameFileWith()
 * and branches on what comes back: changed meanwhile, failed or replaced. Only a replaced file
 * reaches the restore point's entry, the record of last seen settings and the success texts.
 */
#include "gamefile/gamefiledoor.h"

#include "gamefile/backupindex.h"
#include "gamefile/commandoutput.h"
#include "gamefile/gamechanges.h"
#include "gamefile/gameguard.h"
#include "storage/pathtext.h"

namespace {

void reportRestorePoint(const CommandOutput& output, const ReplaceOutcome& outcome,
                        const QString& reason)
{
    // An empty path means there is no copy to name, so nothing is logged, recorded or indexed.
    if (outcome.restorePoint.empty())
        return;
    const std::string name = pathToUtf8(outcome.restorePoint.filename());
    output.log(QStringLiteral("Автоматична резервна копія перед заміною: %1")
                   .arg(QString::fromStdString(name)));
    output.record("MainWindow::AutoBackup", true, name);
    BackupIndex(output).record(outcome.restorePoint, reason);
}

void reportChanged(const CommandOutput& output, const ReplaceOutcome& outcome,
                   const ReplacementTexts& texts)
{
    // For the details a refusal wins over the command's own text, and the outcome's error is used
    // only when both are empty.
    std::string details = texts.changedDetails;
    if (!outcome.refusal.empty())
        details = outcome.refusal;
    else if (details.empty())
        details = outcome.error;
    output.report(gameFileChangedTitle(),
                  texts.changedText.isEmpty() ? QString::fromStdString(outcome.error)
                                              : texts.changedText,
                  false, texts.operation, details);
}

} // namespace

QString gameFileChangedTitle()
{
    return QStringLiteral("Файл налаштувань гри змінився");
}

ReplaceOutcome changeGameFile(const CommandOutput& output, const GameFileChange& change)
{
    const ReplacementTexts& texts = change.texts;
    // After a cancel the caller gets a default outcome and nothing more is reported here: the
    // guard has already logged the cancel and recorded it under the operation passed in.
    if (!gameClosedBeforeChange(output, change.commandOperation.empty() ? texts.operation
                                                                        : change.commandOperation))
        return ReplaceOutcome();
    ReplaceOutcome outcome = replaceGameFileWith(change.makeBytes, change.fileSystemPrefix,
                                                 change.unknownFailure, change.client);
    // Tested before the general failure, so that this case gets its own title and texts even
    // though nothing was replaced.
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
    reportRestorePoint(output, outcome, change.reason);
    // Before anything else runs: the watch then finds the settings it is told of as its own.
    rememberWrittenSettings(change.client, outcome.gameFile, outcome.written,
                            change.changedSettings);
    output.log(texts.successText);
    if (!texts.successTitle.isEmpty())
        output.box(texts.successTitle, texts.successText, false);
    output.record(texts.operation, true, texts.successDetails);
    return outcome;
}
