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

} // namespace fuzzSupport
