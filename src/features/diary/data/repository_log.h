#pragma once

#include <QLoggingCategory>

/// "quenlow.repository" logs each step of moving an entry's files and row and of emptying the
/// trash, so that a report (or a test that stops the process) can tell which step was reached.
/// No message names an entry's title, text, tags or place.
/// Warnings are on; debug output only when asked for: QT_LOGGING_RULES="quenlow.repository.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcRepository)
