#pragma once

#include <QtGlobal>

#include <memory>

class QNetworkReply;

/// Bounds how much of a server's answer a request keeps. The reply buffers its whole body until
/// it finishes, so a server that sends without end would otherwise fill the memory. The reply is
/// aborted as soon as its Content-Length announces more than maxBytes, or once more than maxBytes
/// have arrived; it then finishes with an error like any other broken exchange.
///
/// Gives a flag that reads true once the limit has stopped the reply (for the log).
std::shared_ptr<bool> limitAnswerSize(QNetworkReply* reply, qint64 maxBytes);
