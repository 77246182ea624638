#include "features/diary/services/answer_size_limit.h"

#include <QNetworkReply>
#include <QNetworkRequest>

std::shared_ptr<bool> limitAnswerSize(QNetworkReply* reply, qint64 maxBytes)
{
    auto exceeded = std::make_shared<bool>(false);
    const auto stop = [reply, exceeded] {
        if (!*exceeded) {
            *exceeded = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, stop] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > maxBytes) {
            stop();
        }
    });
    // Counts what is held, not what the header claims: an answer without a length (or one that
    // is decompressed on the way in) is stopped by the running total.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, stop] {
        if (reply->bytesAvailable() > maxBytes) {
            stop();
        }
    });
    return exceeded;
}
