#pragma once

#include <QtGlobal>
#include <chrono>

class QNetworkReply;

// Bounds on one reply from an outside service. The request's transfer timeout only measures
// silence; these bound the whole reply. A reply that has not finished once the deadline has
// passed in all, or that announces or delivers more than maxBytes, is aborted, so it finishes
// with QNetworkReply::OperationCanceledError.
void guardReply(QNetworkReply* reply, std::chrono::milliseconds deadline, qint64 maxBytes);

// True when guardReply aborted the reply for its size rather than for time.
bool replyTooLarge(const QNetworkReply* reply);
