/*
 * Decodes the same bytes as a theme twice and requires the same outcome: equal themes, or errors
 * with the same non-empty text. An exception of another type is not caught here and ends the run.
 */
#include "FuzzSupport.h"

#include "Models/ThemeDecodeError.h"
#include "Models/ThemeJSON.h"

// A theme file's bytes: either the whole theme or a ThemeDecodeError, never anything else.

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    std::optional<ThemeJSON> first;
    QString firstError;
    try {
        first = ThemeJSON::fromJson(bytes);
    } catch (const ThemeDecodeError &error) {
        firstError = error.errorDescription();
        FUZZ_CHECK(!firstError.isEmpty());
    }
    try {
        const ThemeJSON second = ThemeJSON::fromJson(bytes);
        // An empty first means the first pass threw, so success now would be a mismatch.
        FUZZ_CHECK(first && *first == second);
    } catch (const ThemeDecodeError &error) {
        FUZZ_CHECK(!first && error.errorDescription() == firstError);
    }
    return 0;
}
