#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

/// Shared by the libFuzzer targets.
namespace fuzzSupport {

/// A copy of the fuzzer's input, so that reading past its end is caught by AddressSanitizer.
QByteArray bytes(const uint8_t* data, size_t size);

/// Drops Qt's debug, info and warning messages: the readers log every refused input, and a line
/// per run would slow the fuzzer down and bury its own report. Critical and fatal messages
/// still print.
void silenceQtMessages();

/// A private temporary folder for the whole run, removed at exit. Targets write nowhere else.
QString scratchFolder();

/// Replaces the file at path with bytes, making its folder, directly rather than through the
/// app's writers (which sync every file to the disk). Aborts the run when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
/// Makes a symbolic link at link to target (which may be relative). Aborts the run when it cannot.
void makeLink(const QString& target, const QString& link);

} // namespace fuzzSupport
