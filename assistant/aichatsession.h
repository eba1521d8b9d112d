#pragma once

#include "assistant/aiconversation.h"
#include "storage/filteredsettings.h"

#include <QList>
#include <QObject>
#include <QString>

// What a chat with the AI assistant keeps between its windows: the transcript as shown, the
// conversation sent with each question, and the latest checked proposal with the config it was
// saved as. Whoever keeps the chat going owns one and hands it to each chat window it opens; a
// window made without one starts afresh. Changes an open window must show come as signals.
class AIChatSession : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        QString sender;
        QString text;
    };

    explicit AIChatSession(QObject* parent = nullptr);

    const QList<Message>& transcript() const { return transcript_; }
    void appendMessage(const QString& sender, const QString& text);

    // The answered exchanges, oldest first, and whether the oldest no longer go out.
    QList<ChatExchange> conversation;
    bool olderExchangesDropped = false;

    const FilteredSettings& proposal() const { return proposal_; }
    // A new proposal (empty for none): not yet saved, not yet applied.
    void setProposal(const FilteredSettings& changes);
    // The config the proposal was saved as for its review; empty before the first review.
    const QString& proposalFile() const { return proposalFile_; }
    void setProposalFile(const QString& path) { proposalFile_ = path; }
    // True while there is a proposal that has not reached the game yet.
    bool proposalReviewable() const { return !proposal_.empty() && !proposalApplied_; }

    // The proposal reached the game: applied as a whole file, or count of its settings taken
    // over. The transcript says so and the proposal can no longer be reviewed.
    void markProposalApplied();
    void markProposalTransferred(int count);

    // Forgets everything: transcript, conversation and proposal.
    void clear();

signals:
    void messageAppended(const QString& sender, const QString& text);
    void proposalChanged();

private:
    void markProposalDone(const QString& notice);

    QList<Message> transcript_;
    FilteredSettings proposal_;
    QString proposalFile_;
    bool proposalApplied_ = false;
};
