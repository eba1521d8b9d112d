#pragma once

#include "editor/settingrules.h"
#include "storage/configeditor.h"
#include "storage/filteredsettings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

// The assistant as a settings advisor: what it is shown of the player's settings, what it may
// propose, and the config file that carries a proposal. Display names are the settings view's.

// The second part of the assistant's instruction: the heading "Поточні налаштування гравця:",
// one line per setting read from the file, "category | key | name | value | what may be set", with
// " | " and the meaning of its value after that for a setting that has one, and last the line
// that sums the meanings up. Nothing but the read settings goes in.
QString playerSettingsText(const FilteredSettings& settings, const SettingRules& rules,
                           const QHash<QString, QString>& displayNames);

// One change the assistant proposed, as sent.
struct ProposedChange
{
    QString category;
    QString key;
    QString value;
    QString reason;
};

// A reply asked for as JSON: the answer to show and the proposed changes.
struct AdvisorAnswer
{
    QString answer;
    QList<ProposedChange> changes;
};

// The reply text read as an object with a string "answer" and an array "changes" of objects
// (a missing "changes" is none); nothing when the text is not such an object.
std::optional<AdvisorAnswer> parseAdvisorAnswer(const QString& replyText);

// The proposed changes that survive the editor's check against the settings read from the game's
// file (places: where saving can write each of them, as the reader tells): changes holds each as
// it would be saved, category by category; skipped holds one notice "[Пропущено: name = value —
// reason]" per change refused, in the order sent: a setting the file does not have or saving
// cannot write, a read-only one, a value the rule refuses (with what it allows). A change to the
// value the setting already has, as the reader would read it back, is dropped without a notice,
// and only the first change of a key counts; so count is the number of settings the proposal
// file will differ in.
struct CheckedProposal
{
    FilteredSettings changes;
    int count = 0;
    QStringList skipped;
};
CheckedProposal checkProposedChanges(const QList<ProposedChange>& proposed,
                                     const FilteredSettings& current, const SettingPlaces& places,
                                     const SettingRules& rules,
                                     const QHash<QString, QString>& displayNames);

// Writes the game's file with the changes placed by the settings writer, everything else kept, as
// folder/ai_proposal_YYYY_MM_DD_HHMMSS.xml (_02 ... _99 when the name is taken) through the safe
// write, and returns its path. Throws std::exception (Ukrainian text, or the file system's error)
// and then leaves no proposal file behind.
std::filesystem::path saveProposalFile(const std::filesystem::path& gameFile,
                                       const FilteredSettings& changes,
                                       const std::filesystem::path& folder);
