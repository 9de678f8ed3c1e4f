/*
 * Reads the input as blame output in two ways, once as single lines and once as runs of lines
 * grouped in entries. Each reader must repeat its own result, and the two must agree on the number
 * of lines.
 */
#include "FuzzSupport.h"

#include "Parsing/BlameParser.h"

#include <limits>

// Porcelain blame output.

namespace {


bool same(const BlameEntry &a, const BlameEntry &b)
{
    return a.hash == b.hash && a.finalLineNumber == b.finalLineNumber && a.lines == b.lines
        && a.authorName == b.authorName && a.authorDate == b.authorDate
        && a.summary == b.summary && a.filename == b.filename;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString output = Fuzz::decoded(data, size);

    const QList<GitOutputParser::RawLine> raw = GitOutputParser::readBlameLines(output);
    FUZZ_CHECK(GitOutputParser::readBlameLines(output) == raw);

    const QList<BlameEntry> entries = GitOutputParser::parseBlame(output);
    const QList<BlameEntry> again = GitOutputParser::parseBlame(output);
    FUZZ_CHECK(entries.size() == again.size());
    qsizetype lines = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const BlameEntry &entry = entries[i];
        FUZZ_CHECK(same(entry, again[i]));
        // The length test is needed beside isHex, which accepts an empty text.
        FUZZ_CHECK(entry.hash.size() == 40 && Fuzz::isHex(entry.hash, true));
        // Must hold before the range check below: subtracting a negative number from the largest
        // qint64 would itself overflow.
        FUZZ_CHECK(entry.finalLineNumber >= 1);
        FUZZ_CHECK(!entry.lines.isEmpty());
        // A run never reaches past the largest line number.
        FUZZ_CHECK(entry.lines.size() - 1 <= std::numeric_limits<qint64>::max() - entry.finalLineNumber);
        // Summed over the runs to be compared with the single lines after the loop.
        lines += entry.lines.size();
    }
    // Runs hold every line once.
    FUZZ_CHECK(lines == raw.size());
    for (const GitOutputParser::RawLine &line : raw)
        FUZZ_CHECK(line.origLine >= 1 && line.finalLine >= 1);
    return 0;
}
