#pragma once

class QNetworkReply;

// A finished reply that brought no usable body: a network error, or an HTTP status other
// than success.
bool HttpReplyFailed(QNetworkReply* reply);
