#include "updater/HttpReply.h"

#include <QNetworkReply>
#include <QNetworkRequest>

// Without a status code, only the network error counts; with one, anything outside 200 to 299
// fails.
bool HttpReplyFailed(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return true;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && (status.toInt() < 200 || status.toInt() > 299);
}
