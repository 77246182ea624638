#pragma once

#include <QStringList>

#include <optional>

/// The app's command line: scripted backups and checks of the data without a window.
/// Returns the exit code when the arguments name a command (or are invalid), and nothing when
/// the app should start its window as usual (no arguments). Needs a QCoreApplication.
std::optional<int> runCommandLine(const QStringList& arguments);

/// Whether the arguments ask for the command line rather than the window.
bool wantsCommandLine(int argc, char* argv[]);
