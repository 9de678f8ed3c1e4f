#include "Support/TerminalText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TerminalCase
{
    const char *name;
    QString output;
    QString shown;

    friend void PrintTo(const TerminalCase &row, std::ostream *out) { *out << row.name; }
};

class TerminalText : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalText, ReadsAsATerminalShowsIt)
{
    EXPECT_EQ(terminalText(GetParam().output), GetParam().shown);
}

// Once read, nothing is left for a second reading to change.
TEST_P(TerminalText, ReadingTwiceChangesNothing)
{
    const QString shown = terminalText(GetParam().output);
    EXPECT_EQ(terminalText(shown), shown);
}

// The spaces git writes in place of a clear-line code on a "dumb" terminal: as many as a line of
// 80 columns takes.
const QString padding(80, u' ');

INSTANTIATE_TEST_SUITE_P(
    Rows, TerminalText,
    testing::Values(
        TerminalCase{"noCarriageReturnIsLeftAlone", u"  \terror: x  \nhint: y\n\n"_s, u"  \terror: x  \nhint: y\n\n"_s},
        TerminalCase{"empty", QString(), QString()},
        TerminalCase{"progressThenError",
                     u"Rebasing (2/4)\rerror: The following untracked working tree files would be overwritten by merge:\n"
                     u"\tb.txt\nAborting\n"_s,
                     u"error: The following untracked working tree files would be overwritten by merge:\n"
                     u"\tb.txt\nAborting\n"_s},
        // Each redraw is covered by the next; the last one stays, even when it is the shortest.
        TerminalCase{"severalCarriageReturnsOnOneLine",
                     u"Counting objects:  33% (1/3)\rCounting objects:  66% (2/3)\rdone.\n"_s, u"done.\n"_s},
        TerminalCase{"clearLineCode", u"Rebasing (3/4)\r\r\x1b[KExecuting: false\nwarning: execution failed: false\n"_s,
                     u"Executing: false\nwarning: execution failed: false\n"_s},
        TerminalCase{"spacePadding", u"Rebasing (3/4)\r\r"_s + padding + u"\rExecuting: false\n"_s,
                     u"Executing: false\n"_s},
        // Spaces or a clear-line code after the last carriage return show nothing: they never hide
        // the words before them.
        TerminalCase{"paddingAfterTheLastCarriageReturnKeepsTheText", u"fatal: no upstream\r"_s + padding,
                     u"fatal: no upstream"_s},
        TerminalCase{"paddingBeforeTheLastCarriageReturnIsTrimmed", u"fatal: no upstream"_s + padding + u"\r\n"_s,
                     u"fatal: no upstream\n"_s},
        TerminalCase{"clearLineAfterTheLastCarriageReturnKeepsTheText", u"Successfully rebased.\r\x1b[K\n"_s,
                     u"Successfully rebased.\n"_s},
        TerminalCase{"sidebandClearLineAfterText", u"remote: Resolving deltas: 100% (1/1)\x1b[K\nremote: done\x1b[K\n"_s,
                     u"remote: Resolving deltas: 100% (1/1)\nremote: done\n"_s},
        // Without a terminal, git ends each line a remote sends with eight spaces instead of the
        // clear-line code: they go; the remote's words, and lines not from a remote, stay.
        TerminalCase{"sidebandSpacePadding",
                     u"remote: policy: pushes to main are rejected        \nTo /srv/up.git\n"
                     u" ! [remote rejected] main -> main (pre-receive hook declined)\n"_s,
                     u"remote: policy: pushes to main are rejected\nTo /srv/up.git\n"
                     u" ! [remote rejected] main -> main (pre-receive hook declined)\n"_s},
        TerminalCase{"sidebandSpacePaddingKeepsTheRemotesWords",
                     u"remote:   two  spaces\tand a tab  \t        \nremote: last        "_s,
                     u"remote:   two  spaces\tand a tab\nremote: last"_s},
        TerminalCase{"sidebandPaddingInCrLfLines", u"remote: no        \r\nremote: never        \r\n"_s,
                     u"remote: no\nremote: never\n"_s},
        TerminalCase{"sidebandProgressThenPaddedLine",
                     u"remote: Counting: 50% (1/2)        \rremote: Counting: 100% (2/2), done.        \n"
                     u"remote: hook says hi        \n"_s,
                     u"remote: Counting: 100% (2/2), done.\nremote: hook says hi\n"_s},
        // Fewer spaces than git's pad, an empty remote line, or eight spaces on another line: not
        // git's padding of a remote's line.
        TerminalCase{"notGitsSidebandPadding",
                     u"remote: x  \nremote: \nhint: eight        \nremotes: y        \n"_s,
                     u"remote: x  \nremote: \nhint: eight        \nremotes: y        \n"_s},
        TerminalCase{"crLfKeepsItsLine", u"error: hook said no\r\nsecond line\r\n"_s, u"error: hook said no\nsecond line\n"_s},
        TerminalCase{"colourCodesAreNotShown", u"\x1b[1;31merror:\x1b[m bad \x1b[32mthing\x1b[0m\n"_s,
                     u"error: bad thing\n"_s},
        TerminalCase{"titleSequenceAndBellAreNotShown", u"\x1b]0;title\x07hook \x07" u"done\n"_s, u"hook done\n"_s},
        TerminalCase{"unfinishedEscapeAtTheEnd", u"error: x\x1b["_s, u"error: x"_s},
        TerminalCase{"escapeThatIsNoSequence", u"a\x1b(Bb\x1b"_s, u"ab"_s},
        // Only lines with a redraw or a code change: the plain lines around them keep their spaces.
        TerminalCase{"onlyTheLinesThatRedrawChange", u"one  \nRebasing (1/2)\rtwo  \nthree  "_s,
                     u"one  \ntwo\nthree  "_s},
        TerminalCase{"nonAsciiAfterTheCarriageReturn", u"Rebasing (1/1)\rerror: caf\u00e9 \u2713 \U0001F600\n"_s,
                     u"error: caf\u00e9 \u2713 \U0001F600\n"_s}),
    [](const testing::TestParamInfo<TerminalCase> &info) { return std::string(info.param.name); });

} // namespace
