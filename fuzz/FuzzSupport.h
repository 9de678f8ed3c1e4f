#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the input as the services hand it over, and invariants that
// stop the run with the input kept when they fail.
namespace Fuzz {

[[noreturn]] void fail(const char *condition, const char *file, int line);

// Output of `git` as SubprocessExecutor::run hands it over: invalid UTF-8 arrives as U+FFFD.
QString decoded(const uint8_t *data, size_t size);
// Bytes as runRaw or a file read hands them over.
QByteArray bytes(const uint8_t *data, size_t size);

// Debug lines on (their formatting runs too), written nowhere.
void quietLogs();

bool isHex(QStringView text, bool lowerCaseOnly);

} // namespace Fuzz

#define FUZZ_CHECK(condition) ((condition) ? void() : ::Fuzz::fail(#condition, __FILE__, __LINE__))
