/*
 * Updates the chat's stored state first and emits the matching signal afterwards, so a slot that
 * reads the session back finds the new values.
 */
#include "assistant/aichatsession.h"

AIChatSession::AIChatSession(QObject* parent) : QObject(parent) {}

void AIChatSession::appendMessage(const QString& sender, const QString& text)
{
    transcript_.append({sender, text});
    emit messageAppended(sender, text);
}

void AIChatSession::setProposal(const FilteredSettings& changes)
{
    proposal_ = changes;
    proposalFile_.clear();
    proposalApplied_ = false;
    emit proposalChanged();
}

void AIChatSession::markProposalApplied()
{
    markProposalDone(QStringLiteral("[Зміни застосовано]"));
}

void AIChatSession::markProposalTransferred(int count)
{
    markProposalDone(QStringLiteral("[Зміни перенесено: %1]").arg(count));
}

void AIChatSession::markProposalDone(const QString& notice)
{
    // Set before the notice is appended, so a messageAppended slot already sees the proposal as
    // not reviewable.
    proposalApplied_ = true;
    appendMessage(QStringLiteral("AI"), notice);
    emit proposalChanged();
}

void AIChatSession::clear()
{
    transcript_.clear();
    conversation.clear();
    olderExchangesDropped = false;
    // The proposalChanged from here is the only signal clear() emits.
    setProposal({});
}
