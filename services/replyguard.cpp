#include "services/replyguard.h"

#include <QNetworkReply>
#include <QTimer>
#include <QVariant>

namespace {
const char kTooLarge[] = "tarnwickReplyTooLarge";
}

void guardReply(QNetworkReply* reply, std::chrono::milliseconds deadline, qint64 maxBytes)
{
    // All of it is tied to the reply, so it goes when the reply is deleted.
    QTimer::singleShot(deadline, reply, [reply] { reply->abort(); });
    const auto refuseWhenOver = [reply, maxBytes](qint64 size) {
        if (size > maxBytes && !reply->property(kTooLarge).toBool()) {
            reply->setProperty(kTooLarge, true);
            reply->abort();
        }
    };
    // An announced length says it before any of the body comes; otherwise the body piling up
    // unread does. (The progress signal is rationed and may come too late.)
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseWhenOver] {
        refuseWhenOver(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, refuseWhenOver] { refuseWhenOver(reply->bytesAvailable()); });
}

bool replyTooLarge(const QNetworkReply* reply)
{
    return reply->property(kTooLarge).toBool();
}
