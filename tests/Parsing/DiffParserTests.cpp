/*
 * Feeds git diff text to GitOutputParser::parseDiff() and checks what comes back. The table tests
 * flatten the DiffResult to plain text with render() and compare it with an expected string, so a
 * new case needs just one more row. render() prints neither the ids nor hasUndecodableName, so
 * separate tests read those from the result directly. A second, smaller table checks the debug
 * lines that a parse logs. Each test makes its own input and result, so they share no state and
 * can run in any order.
 */
#include "Parsing/DiffParser.h"

#include "support/RecordingLogSink.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A missing number prints as "." so that it can't be mistaken for a real 0, which does occur: a
// hunk whose old start can't be read numbers its first context line "ctx 0 3".
QString number(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : u"."_s;
}

QString lineTypeName(DiffLineType type)
{
    // There is no default case, so a compiler that warns about unhandled enumerators will point
    // here when DiffLineType gains a value.
    switch (type) {
    // A context line has a number on both sides and moves both on. In a hunk starting at 10 and 20
    // the rows expect "ctx 10 20", after which a deletion takes 11 and an addition takes 21.
    case DiffLineType::context: return u"ctx"_s;
    // An addition has no old number and leaves the old count where it was. With starts 0 and 1,
    // three additions are numbered 1, 2, 3 on the new side.
    case DiffLineType::addition: return u"add"_s;
    // A deletion has no new number and moves only the old side on. Just the first character is
    // taken as the marker, so "--- comment" inside a hunk is expected as a deletion of "--
    // comment", not as a file header.
    case DiffLineType::deletion: return u"del"_s;
    // This line has neither number, moves neither side and isn't in the file's totals. Its content
    // keeps the leading backslash, whereas the other three types lose their marker character.
    case DiffLineType::noNewlineAtEnd: return u"eof"_s;
    }
    // Reached only for a value outside the enumerators. The body line would then start with a
    // blank and match no expected text.
    return {};
}

// Every field but the ids, one line per file, hunk and body line:
//   file M "old" -> "new" binary replaced +A -D
//   @@ oldStart,oldCount newStart,newCount [section]
//   ctx|add|del|eof old new |content|
QString render(const DiffResult &result)
{
    QStringList out;
    // Usually one file per "diff --git" or "diff --cc" line. The rows expect two exceptions: a
    // deletion followed by an addition of the same name but another type (mode 100644, then
    // 120000) becomes one file, and a header from which no paths can be read gives no file, its
    // hunks being dropped with it. Text before the first header is dropped too.
    for (const FileDiff &file : result.files) {
        // The multi-argument arg() fills the places in a single pass, so a "%1" inside a path
        // stays as it is; chained calls would replace it. Paths are in quotes so that an empty
        // one, as for the /dev/null side of a new file, and trailing blanks can be seen.
        // "replaced" is needed beside the status because T also stands for a mere mode change, as
        // for run.sh.
        out << u"file %1 \"%2\" -> \"%3\"%4%5 +%6 -%7"_s.arg(
            rawValue(file.status), file.oldPath, file.newPath,
            file.isBinary ? u" binary"_s : QString(), file.isTypeReplacement ? u" replaced"_s : QString(),
            QString::number(file.additions), QString::number(file.deletions));
        // Hunks keep the order of the result. For a replaced file that means the deleted half's
        // hunks first, then the added half's, as in "@@ 1,3 0,0" followed by "@@ 0,0 1,1" for
        // note.txt.
        for (const DiffHunk &hunk : file.hunks) {
            // Starts and counts are printed as the parser stored them, with defaults filled in:
            // "-5 +5,2" is expected as "5,1 5,2". A start that can't be read becomes 0 and such a
            // count becomes 1, so "-x,y +3,z" gives "0,1 3,1", while a header with no ranges gives
            // "0,0 0,0". The sign picks the side and a later range of the same sign wins: "+1,2
            // -3,4 -5,6" gives "5,6 1,2".
            QString header = u"@@ %1,%2 %3,%4"_s.arg(hunk.oldStart).arg(hunk.oldCount)
                                 .arg(hunk.newStart).arg(hunk.newCount);
            // An absent section header prints nothing, while one that is present but empty would
            // print " []". The row with only blanks after the second "@@" therefore demands an
            // absent value, not an empty string. Appending the text, instead of passing it to
            // arg(), also keeps any percent sign in it intact.
            if (hunk.sectionHeader)
                header += u" ["_s + *hunk.sectionHeader + u']';
            out << header;
            // The bars show where the content starts and ends, so blank lines, trailing blanks and
            // a kept carriage return count in the comparison: "-crlf" ended by CR LF must come out
            // with its CR. As with the paths, one multi-argument arg() call keeps percent signs in
            // the content from being replaced.
            for (const DiffLine &line : hunk.lines)
                out << u"%1 %2 %3 |%4|"_s.arg(lineTypeName(line.type), number(line.oldLineNumber),
                                             number(line.newLineNumber), line.content);
        }
    }
    // join() puts line ends only between lines, so expected texts have none after the last line,
    // and a result with no files renders as the empty string.
    return out.join(u'\n');
}

// One case of the table. The members are plain pointers to string literals, which live as long as
// the program, so copying a row is cheap and leaves nothing to free.
struct ParseRow
{
    // Also used as the last part of the test's name, so googletest needs it to be unique in the
    // table, not empty, and made of ASCII letters, digits and underscores.
    const char *name;
    const char *output; // git's output, UTF-8
    // The +A -D totals in it are the parser's own figures, as render() doesn't count lines. They
    // have to be worked out by hand from the lines that are kept: one dropped at the 64-bit bound
    // isn't counted either.
    const char *expected; // render() of the result
};

// googletest finds this function through the type's namespace, so it must stay in the same one as
// ParseRow. Without it a failing row would be shown as the raw bytes of its pointers.
void PrintTo(const ParseRow &row, std::ostream *os)
{
    *os << row.name;
}

// The rows run under the name Rows/ParseDiff, while the plain TEST at the end belongs to the suite
// ParseDiff, so a filter meant for both needs a wildcard in front.
class ParseDiff : public testing::TestWithParam<ParseRow> {};

TEST_P(ParseDiff, GivesTheExpectedFilesHunksAndLines)
{
    // Both texts are decoded from UTF-8 so that names such as "café.txt" compare as characters.
    // They are read as C strings, so a row can't hold a zero character: the text would end there.
    const DiffResult result = GitOutputParser::parseDiff(QString::fromUtf8(GetParam().output));
    EXPECT_EQ(render(result), QString::fromUtf8(GetParam().expected));
}

// Combined diffs are the least obvious rows. Their body lines have one marker column per parent,
// and only the first, our side, sets the type and the old number. From "@@@ -1,1 -1,1 +1,5 @@@",
// "++<<<<<<< HEAD" is addition 1, " +ours" has a blank in our column and so is context 1 2, and "+
// theirs" is addition 4, giving +4 -0 in all. A line such as " -gone-theirs" was never on our side
// nor in the new file, so it is left out and moves no number.
INSTANTIATE_TEST_SUITE_P(Rows, ParseDiff, testing::Values(
    ParseRow{"ModifiedFileWithTwoHunks",
        "diff --git a/src/main.c b/src/main.c\n"
        "index 83db48f..bf269f4 100644\n"
        "--- a/src/main.c\n"
        "+++ b/src/main.c\n"
        "@@ -1,3 +1,4 @@\n"
        " #include <stdio.h>\n"
        "+#include <stdlib.h>\n"
        " \n"
        " int main(void)\n"
        "@@ -10,3 +11,3 @@ int main(void)\n"
        " {\n"
        "-    return 0;\n"
        "+    return 1;\n"
        " }\n",
        "file M \"src/main.c\" -> \"src/main.c\" +2 -1\n"
        "@@ 1,3 1,4\n"
        "ctx 1 1 |#include <stdio.h>|\n"
        "add . 2 |#include <stdlib.h>|\n"
        "ctx 2 3 ||\n"
        "ctx 3 4 |int main(void)|\n"
        "@@ 10,3 11,3 [int main(void)]\n"
        "ctx 10 11 |{|\n"
        "del 11 . |    return 0;|\n"
        "add . 12 |    return 1;|\n"
        "ctx 12 13 |}|"},
    ParseRow{"AdditionsNumberedFromTheNewStartOnly",
        "diff --git a/n.txt b/n.txt\n"
        "new file mode 100644\n"
        "index 0000000..01e79c3\n"
        "--- /dev/null\n"
        "+++ b/n.txt\n"
        "@@ -0,0 +1,3 @@\n"
        "+1\n"
        "+2\n"
        "+3\n",
        "file A \"\" -> \"n.txt\" +3 -0\n"
        "@@ 0,0 1,3\n"
        "add . 1 |1|\n"
        "add . 2 |2|\n"
        "add . 3 |3|"},
    ParseRow{"CountsDefaultToOneAndSectionHeadersAreTrimmed",
        "diff --git a/f.go b/f.go\n"
        "@@ -5 +5,2 @@ func foo()\n"
        "@@ -5,2 +5,2 @@\n"
        "@@ -5,2 +5,2 @@   \n"
        "@@ -7,1 +8 @@\t func bar() \t\n",
        "file M \"f.go\" -> \"f.go\" +0 -0\n"
        "@@ 5,1 5,2 [func foo()]\n"
        "@@ 5,2 5,2\n"
        "@@ 5,2 5,2\n"
        "@@ 7,1 8,1 [func bar()]"},
    ParseRow{"UnreadableRangesGiveZeroStartsAndUnitCounts",
        "diff --git a/f b/f\n"
        "@@ -x,y +3,z extra @@\n"
        " a\n"
        "@@ -99999999999999999999,2 +-4,+2 @@\n"
        "@@ +1,2 -3,4 -5,6 @@\n"
        "@@ nothing\n",
        "file M \"f\" -> \"f\" +0 -0\n"
        "@@ 0,1 3,1\n"
        "ctx 0 3 |a|\n"
        "@@ 0,2 0,2\n"
        "@@ 5,6 1,2\n"
        "@@ 0,0 0,0"},
    ParseRow{"ContextDeletionAdditionFollowTheirOwnSides",
        "diff --git a/x b/x\n"
        "@@ -10,3 +20,3 @@\n"
        " x\n"
        "-y\n"
        "+z\n",
        "file M \"x\" -> \"x\" +1 -1\n"
        "@@ 10,3 20,3\n"
        "ctx 10 20 |x|\n"
        "del 11 . |y|\n"
        "add . 21 |z|"},
    ParseRow{"HeaderLikeBodyLinesAreContent",
        "diff --git a/c.sql b/c.sql\n"
        "--- a/c.sql\n"
        "+++ b/c.sql\n"
        "@@ -1,2 +1,2 @@\n"
        "--- comment\n"
        "+++ counter\n"
        "\n"
        "-last\n"
        "\\ No newline at end of file\n"
        "+last\n"
        "index 123\n"
        " tail\n",
        "file M \"c.sql\" -> \"c.sql\" +2 -2\n"
        "@@ 1,2 1,2\n"
        "del 1 . |-- comment|\n"
        "add . 1 |++ counter|\n"
        "del 2 . |last|\n"
        "eof . . |\\ No newline at end of file|\n"
        "add . 2 |last|\n"
        "ctx 3 3 |tail|"},
    ParseRow{"NewAndDeletedFiles",
        "diff --git a/new.txt b/new.txt\n"
        "new file mode 100644\n"
        "index 0000000..e69de29\n"
        "--- /dev/null\n"
        "+++ b/new.txt\n"
        "@@ -0,0 +1 @@\n"
        "+hello\n"
        "diff --git a/old.txt b/old.txt\n"
        "deleted file mode 100644\n"
        "index e69de29..0000000\n"
        "--- a/old.txt\n"
        "+++ /dev/null\n"
        "@@ -1 +0,0 @@\n"
        "-bye\n"
        "diff --git a/empty.txt b/empty.txt\n"
        "new file mode 100644\n"
        "index 0000000..e69de29\n",
        "file A \"\" -> \"new.txt\" +1 -0\n"
        "@@ 0,0 1,1\n"
        "add . 1 |hello|\n"
        "file D \"old.txt\" -> \"\" +0 -1\n"
        "@@ 1,1 0,0\n"
        "del 1 . |bye|\n"
        "file A \"empty.txt\" -> \"empty.txt\" +0 -0"},
    // git prints a type change as the old file deleted and the new one added, under one name.
    ParseRow{"AFileReplacedByALinkIsOneFileWithBothHalves",
        "diff --git a/note.txt b/note.txt\n"
        "deleted file mode 100644\n"
        "index 4cb29ea..0000000\n"
        "--- a/note.txt\n"
        "+++ /dev/null\n"
        "@@ -1,3 +0,0 @@\n"
        "-one\n"
        "-two\n"
        "-three\n"
        "diff --git a/note.txt b/note.txt\n"
        "new file mode 120000\n"
        "index 0000000..78bc337\n"
        "--- /dev/null\n"
        "+++ b/note.txt\n"
        "@@ -0,0 +1 @@\n"
        "+../target\n"
        "\\ No newline at end of file\n"
        "diff --git a/z.txt b/z.txt\n"
        "index 3f899ea..5d1c6e0 100644\n"
        "--- a/z.txt\n"
        "+++ b/z.txt\n"
        "@@ -1 +1 @@\n"
        "-x\n"
        "+y\n",
        "file T \"note.txt\" -> \"note.txt\" replaced +1 -3\n"
        "@@ 1,3 0,0\n"
        "del 1 . |one|\n"
        "del 2 . |two|\n"
        "del 3 . |three|\n"
        "@@ 0,0 1,1\n"
        "add . 1 |../target|\n"
        "eof . . |\\ No newline at end of file|\n"
        "file M \"z.txt\" -> \"z.txt\" +1 -1\n"
        "@@ 1,1 1,1\n"
        "del 1 . |x|\n"
        "add . 1 |y|"},
    ParseRow{"ALinkReplacedByAFile",
        "diff --git a/ln b/ln\n"
        "deleted file mode 120000\n"
        "index 97922ae..0000000\n"
        "--- a/ln\n"
        "+++ /dev/null\n"
        "@@ -1 +0,0 @@\n"
        "-note.txt\n"
        "\\ No newline at end of file\n"
        "diff --git a/ln b/ln\n"
        "new file mode 100644\n"
        "index 0000000..3f899ea\n"
        "--- /dev/null\n"
        "+++ b/ln\n"
        "@@ -0,0 +1 @@\n"
        "+now a file\n",
        "file T \"ln\" -> \"ln\" replaced +1 -1\n"
        "@@ 1,1 0,0\n"
        "del 1 . |note.txt|\n"
        "eof . . |\\ No newline at end of file|\n"
        "@@ 0,0 1,1\n"
        "add . 1 |now a file|"},
    // A binary or empty old file has no lines: the link's line is what there is to show.
    ParseRow{"ABinaryAndAnEmptyFileReplacedByLinks",
        "diff --git a/blob.bin b/blob.bin\n"
        "deleted file mode 100644\n"
        "index 20b5be9..0000000\n"
        "Binary files a/blob.bin and /dev/null differ\n"
        "diff --git a/blob.bin b/blob.bin\n"
        "new file mode 120000\n"
        "index 0000000..c1b0730\n"
        "--- /dev/null\n"
        "+++ b/blob.bin\n"
        "@@ -0,0 +1 @@\n"
        "+x\n"
        "\\ No newline at end of file\n"
        "diff --git a/empty b/empty\n"
        "deleted file mode 100644\n"
        "index e69de29..0000000\n"
        "diff --git a/empty b/empty\n"
        "new file mode 120000\n"
        "index 0000000..c7e58fc\n"
        "--- /dev/null\n"
        "+++ b/empty\n"
        "@@ -0,0 +1 @@\n"
        "+tgt\n"
        "\\ No newline at end of file\n",
        "file T \"blob.bin\" -> \"blob.bin\" replaced +1 -0\n"
        "@@ 0,0 1,1\n"
        "add . 1 |x|\n"
        "eof . . |\\ No newline at end of file|\n"
        "file T \"empty\" -> \"empty\" replaced +1 -0\n"
        "@@ 0,0 1,1\n"
        "add . 1 |tgt|\n"
        "eof . . |\\ No newline at end of file|"},
    // Only the two halves of one name, and of two types, are joined.
    ParseRow{"ADeletionBesideAnAdditionOfAnotherNameOrTheSameTypeStaysApart",
        "diff --git a/a b/a\n"
        "deleted file mode 100644\n"
        "--- a/a\n"
        "+++ /dev/null\n"
        "@@ -1 +0,0 @@\n"
        "-a\n"
        "diff --git a/b b/b\n"
        "new file mode 120000\n"
        "--- /dev/null\n"
        "+++ b/b\n"
        "@@ -0,0 +1 @@\n"
        "+t\n"
        "diff --git a/c b/c\n"
        "deleted file mode 100644\n"
        "--- a/c\n"
        "+++ /dev/null\n"
        "@@ -1 +0,0 @@\n"
        "-c\n"
        "diff --git a/c b/c\n"
        "new file mode 100755\n"
        "--- /dev/null\n"
        "+++ b/c\n"
        "@@ -0,0 +1 @@\n"
        "+c\n",
        "file D \"a\" -> \"\" +0 -1\n"
        "@@ 1,1 0,0\n"
        "del 1 . |a|\n"
        "file A \"\" -> \"b\" +1 -0\n"
        "@@ 0,0 1,1\n"
        "add . 1 |t|\n"
        "file D \"c\" -> \"\" +0 -1\n"
        "@@ 1,1 0,0\n"
        "del 1 . |c|\n"
        "file A \"\" -> \"c\" +1 -0\n"
        "@@ 0,0 1,1\n"
        "add . 1 |c|"},
    ParseRow{"DevNullSidesWithoutModeLinesStillMarkTheStatus",
        "diff --git a/a b/a\n"
        "--- /dev/null\n"
        "+++ b/a\n"
        "diff --git a/d b/d\n"
        "--- a/d\n"
        "+++ /dev/null\n",
        "file A \"\" -> \"a\" +0 -0\n"
        "file D \"d\" -> \"\" +0 -0"},
    ParseRow{"ModeChangeRenameCopyAndBinaryHaveNoHunks",
        "diff --git a/run.sh b/run.sh\n"
        "old mode 100644\n"
        "new mode 100755\n"
        "diff --git a/a.txt b/b.txt\n"
        "similarity index 100%\n"
        "rename from a.txt\n"
        "rename to b.txt\n"
        "diff --git a/x.h b/y.h\n"
        "similarity index 90%\n"
        "copy from x.h\n"
        "copy to y.h\n"
        "diff --git a/img.png b/img.png\n"
        "index 1d2ad61..c6e3e9f 100644\n"
        "Binary files a/img.png and b/img.png differ\n",
        "file T \"run.sh\" -> \"run.sh\" +0 -0\n"
        "file R \"a.txt\" -> \"b.txt\" +0 -0\n"
        "file C \"x.h\" -> \"y.h\" +0 -0\n"
        "file M \"img.png\" -> \"img.png\" binary +0 -0"},
    ParseRow{"NewModeBeforeOldModeAndRenameWithChanges",
        "diff --git a/m b/m\n"
        "new mode 100755\n"
        "old mode 100644\n"
        "diff --git a/old name.txt b/new name.txt\n"
        "old mode 100644\n"
        "new mode 100755\n"
        "similarity index 80%\n"
        "rename from old name.txt\n"
        "rename to new name.txt\n"
        "index 1111111..2222222\n"
        "--- a/old name.txt\t\n"
        "+++ b/new name.txt\t\n"
        "@@ -1 +1 @@\n"
        "-a\n"
        "+b\n",
        "file T \"m\" -> \"m\" +0 -0\n"
        "file R \"old name.txt\" -> \"new name.txt\" +1 -1\n"
        "@@ 1,1 1,1\n"
        "del 1 . |a|\n"
        "add . 1 |b|"},
    ParseRow{"PathsFromTheDiffGitLine",
        "diff --git a/my file.txt b/my file.txt\n"
        "diff --git a/old.txt b/new.txt\n"
        "diff --git nothing-to-split\n"
        "diff --git x.txt b/y.txt\n",
        "file M \"my file.txt\" -> \"my file.txt\" +0 -0\n"
        "file M \"old.txt\" -> \"new.txt\" +0 -0\n"
        "file M \"x.txt\" -> \"y.txt\" +0 -0"},
    ParseRow{"OneTrailingTabIsDroppedFromFileLines",
        "diff --git a/my file.txt b/my file.txt\n"
        "--- a/my file.txt\t\n"
        "+++ b/my file.txt\t\n"
        "diff --git a/t b/t\n"
        "--- a/tab\t\t\n"
        "+++ b/tab\t\t\n",
        "file M \"my file.txt\" -> \"my file.txt\" +0 -0\n"
        "file M \"tab\t\" -> \"tab\t\" +0 -0"},
    ParseRow{"QuotedNamesAreUnquoted",
        "diff --git \"a/caf\\303\\251.txt\" \"b/caf\\303\\251.txt\"\n"
        "diff --git \"a/caf\\303\\251.txt\" \"b/th\\303\\251.txt\"\n"
        "similarity index 100%\n"
        "rename from \"caf\\303\\251.txt\"\n"
        "rename to \"th\\303\\251.txt\"\n"
        "diff --git \"a/\\303\\251 b/x\" b/plain\n"
        "diff --git a/plain b/x \"b/\\303\\251\"\n"
        "diff --git \"a/q\\\"uote\" \"b/q\\\"uote\"\n"
        "--- \"a/q\\\"uote\"\n"
        "+++ \"b/q\\\"uote\"\n"
        "diff --git a/s b/s\n"
        "--- \"a/sp ace\\303\\251\"\t\n"
        "+++ \"b/sp ace\\303\\251\"\t\n"
        "diff --git \"a/\\303\\251.png\" \"b/\\303\\251.png\"\n"
        "new file mode 100644\n"
        "Binary files /dev/null and \"b/\\303\\251.png\" differ\n",
        "file M \"café.txt\" -> \"café.txt\" +0 -0\n"
        "file R \"café.txt\" -> \"thé.txt\" +0 -0\n"
        "file M \"é b/x\" -> \"plain\" +0 -0\n"
        "file M \"plain b/x\" -> \"é\" +0 -0\n"
        "file M \"q\"uote\" -> \"q\"uote\" +0 -0\n"
        "file M \"sp aceé\" -> \"sp aceé\" +0 -0\n"
        "file A \"é.png\" -> \"é.png\" binary +0 -0"},
    // A name holding " b/" is split where both halves are equal; names that differ (a rename
    // without its own lines) still split at the last " b/".
    ParseRow{"NamesHoldingSpaceBSlash",
        "diff --git a/x b/y.bin b/x b/y.bin\n"
        "index 1111111..2222222 100644\n"
        "Binary files a/x b/y.bin and b/x b/y.bin differ\n"
        "diff --git a/x b/run.sh b/x b/run.sh\n"
        "old mode 100644\n"
        "new mode 100755\n"
        "diff --git a/x b/e.txt b/x b/e.txt\n"
        "new file mode 100644\n"
        "index 0000000..e69de29\n"
        "diff --git a/ b/ b/ b/\n"
        "diff --git a/p b/q b/r\n",
        "file M \"x b/y.bin\" -> \"x b/y.bin\" binary +0 -0\n"
        "file T \"x b/run.sh\" -> \"x b/run.sh\" +0 -0\n"
        "file A \"x b/e.txt\" -> \"x b/e.txt\" +0 -0\n"
        "file M \" b/\" -> \" b/\" +0 -0\n"
        "file M \"p b/q\" -> \"r\" +0 -0"},
    // Lines of a side whose numbers ran out at the 64-bit bound are dropped, never overflowed.
    ParseRow{"LineNumbersStopAtThe64BitBound",
        "diff --git a/f b/f\n"
        "@@ -9223372036854775807,3 +9223372036854775806,3 @@\n"
        " a\n"
        " b\n"
        "-d\n"
        "+c\n",
        "file M \"f\" -> \"f\" +1 -0\n"
        "@@ 9223372036854775807,3 9223372036854775806,3\n"
        "ctx 9223372036854775807 9223372036854775806 |a|\n"
        "add . 9223372036854775807 |c|"},
    ParseRow{"EachDiffGitLineStartsAFreshFile",
        "@@ -1 +1 @@\n"
        "-dropped\n"
        "+dropped\n"
        "diff --git a/one b/one\n"
        "deleted file mode 100644\n"
        "--- a/one\n"
        "+++ /dev/null\n"
        "@@ -1,2 +0,0 @@\n"
        "-a\n"
        "diff --git a/two b/two\n"
        "Binary files a/two and b/two differ\n"
        "diff --git a/three b/three\n"
        "@@ -4 +4 @@ s\n"
        " c\n",
        "file D \"one\" -> \"\" +0 -1\n"
        "@@ 1,2 0,0\n"
        "del 1 . |a|\n"
        "file M \"two\" -> \"two\" binary +0 -0\n"
        "file M \"three\" -> \"three\" +0 -0\n"
        "@@ 4,1 4,1 [s]\n"
        "ctx 4 4 |c|"},
    // git diff of an unmerged path: the working tree's file against our side.
    ParseRow{"CombinedDiffOfAConflictIsReadAgainstOurSide",
        "diff --cc c.txt\n"
        "index b19a1e9,950b81b..0000000\n"
        "--- a/c.txt\n"
        "+++ b/c.txt\n"
        "@@@ -1,1 -1,1 +1,5 @@@\n"
        "++<<<<<<< HEAD\n"
        " +ours\n"
        "++=======\n"
        "+ theirs\n"
        "++>>>>>>> side\n",
        "file U \"c.txt\" -> \"c.txt\" +4 -0\n"
        "@@ 1,1 1,5\n"
        "add . 1 |<<<<<<< HEAD|\n"
        "ctx 1 2 |ours|\n"
        "add . 3 |=======|\n"
        "add . 4 |theirs|\n"
        "add . 5 |>>>>>>> side|"},
    ParseRow{"CombinedDiffLeavesOutLinesOnlyInAnotherSide",
        "diff --cc m.txt\n"
        "index 1111111,2222222..0000000\n"
        "--- a/m.txt\n"
        "+++ b/m.txt\n"
        "@@@ -1,3 -1,2 +1,2 @@@ sec\n"
        "  keep\n"
        "- gone-ours\n"
        " -gone-theirs\n"
        "++new\n"
        "diff --cc bin.dat\n"
        "index 98db0c3,830d0ac..0000000\n"
        "Binary files differ\n"
        "diff --git a/after b/after\n"
        "@@ -1 +1 @@\n"
        " a\n",
        "file U \"m.txt\" -> \"m.txt\" +1 -1\n"
        "@@ 1,3 1,2 [sec]\n"
        "ctx 1 1 |keep|\n"
        "del 2 . |gone-ours|\n"
        "add . 2 |new|\n"
        "file U \"bin.dat\" -> \"bin.dat\" binary +0 -0\n"
        "file M \"after\" -> \"after\" +0 -0\n"
        "@@ 1,1 1,1\n"
        "ctx 1 1 |a|"},
    ParseRow{"PlainUnifiedDiffGivesNoFiles",
        "--- a.txt\n"
        "+++ b.txt\n"
        "@@ -1 +1 @@\n"
        "-a\n"
        "+b\n",
        ""},
    ParseRow{"LastLineWithoutLineEnd",
        "diff --git a/w b/w\n"
        "@@ -1 +1 @@\n"
        "-crlf\r\n"
        "+end",
        "file M \"w\" -> \"w\" +1 -1\n"
        "@@ 1,1 1,1\n"
        "del 1 . |crlf\r|\n"
        "add . 1 |end|"},
    ParseRow{"Empty", "", ""},
    // Forged headers: a signed range is unreadable, and numbering stops at the largest number
    // instead of wrapping round.
    ParseRow{"SignedRangesReadAsUnreadable",
        "diff --git a/f b/f\n"
        "@@ --5,-2 +1 @@\n"
        " x\n",
        "file M \"f\" -> \"f\" +0 -0\n"
        "@@ 0,1 1,1\n"
        "ctx 0 1 |x|"},
    ParseRow{"NumbersStopAtTheLargest",
        "diff --git a/f b/f\n"
        "@@ -1,4 +9223372036854775806,3 @@\n"
        " a\n"
        "+b\n"
        "+c\n"
        " d\n"
        "-e\n",
        "file M \"f\" -> \"f\" +1 -1\n"
        "@@ 1,4 9223372036854775806,3\n"
        "ctx 1 9223372036854775806 |a|\n"
        "add . 9223372036854775807 |b|\n"
        "del 2 . |e|"},
    ParseRow{"HeaderWithoutPathsIsDropped",
        "diff --git nothing here\n"
        "@@ -1 +1 @@\n"
        "-x\n"
        "+y\n"
        "diff --git a/kept b/kept\n"
        "@@ -1 +1 @@\n"
        "-x\n"
        "+y\n",
        "file M \"kept\" -> \"kept\" +1 -1\n"
        "@@ 1,1 1,1\n"
        "del 1 . |x|\n"
        "add . 1 |y|"}),
    [](const testing::TestParamInfo<ParseRow> &info) { return std::string(info.param.name); });

TEST(ParseDiffIds, EveryParseMakesFreshDistinctIds)
{
    // Holds two files, three hunks and five body lines, so ids can repeat between siblings as well
    // as between levels. The size check below depends on these numbers.
    const QString output = QString::fromUtf8(
        "diff --git a/a b/a\n@@ -1,2 +1,2 @@\n-x\n+y\n z\n@@ -9 +9 @@\n-q\n"
        "diff --git a/b b/b\n@@ -1 +1 @@\n+w\n");
    const DiffResult first = GitOutputParser::parseDiff(output);
    const DiffResult second = GitOutputParser::parseDiff(output);
    // Shows that both parses agree in all that render() prints, so the ids compared below belong
    // to matching objects.
    ASSERT_EQ(render(first), render(second));

    // Gathers the ids of all four levels into one list, so that an id shared by, say, a file and
    // its hunk is caught too.
    const auto collect = [](const DiffResult &result) {
        QList<QUuid> ids{result.id};
        for (const FileDiff &file : result.files) {
            ids << file.id;
            for (const DiffHunk &hunk : file.hunks) {
                ids << hunk.id;
                for (const DiffLine &line : hunk.lines)
                    ids << line.id;
            }
        }
        return ids;
    };
    // Kept in named lists because the sets below take begin() and end() from them; calling
    // collect() twice would pair iterators of two different lists.
    const QList<QUuid> firstIds = collect(first);
    const QList<QUuid> secondIds = collect(second);
    // One result, two files, three hunks and five lines make 11. Without this check, a parse that
    // lost objects could still pass the last comparison, which only relates the set to the lists'
    // own sizes.
    ASSERT_EQ(firstIds.size(), 1 + 2 + 3 + 5);
    QSet<QUuid> all(firstIds.begin(), firstIds.end());
    all.unite(QSet<QUuid>(secondIds.begin(), secondIds.end()));
    // A single null id would count as one more distinct value and go unnoticed. Taking it out
    // leaves the set one short, so the comparison fails.
    all.remove(QUuid());
    // A set keeps one copy of equal ids, so 22 is reached only if none of the 11 + 11 ids is null
    // or repeated, within a parse or across the two.
    EXPECT_EQ(all.size(), firstIds.size() + secondIds.size());
}

// One case of the log table. It has no name, so googletest numbers these tests from 0 in the order
// of the rows.
struct LogRow
{
    QString output;
    // The full list in the order logged: first the size of the input, then the number of files.
    QStringList lines;
};

class ParseDiffLog : public testing::TestWithParam<LogRow> {};

TEST_P(ParseDiffLog, CountsLettersAndFiles)
{
    // parseDiff() isn't handed the sink, so it has to be in place before the call and is read
    // after it.
    RecordingLogSink sink;
    // The result is dropped on purpose, as only the log matters here.
    GitOutputParser::parseDiff(GetParam().output);
    // Whole lists are compared, so an extra, missing or reordered debug line under "parser" fails
    // the test.
    EXPECT_EQ(sink.lines(u"parser"_s, Log::Level::debug), GetParam().lines);
}

// The accented row is 22 UTF-16 units long but is expected as 19: each of the two accents joins
// its letter, and CR LF counts as one. The last row has two lines of 18 characters plus a line
// end, 38 in all. Empty input must still log both lines, and the wording stays "1 files" for a
// single file.
INSTANTIATE_TEST_SUITE_P(Rows, ParseDiffLog, testing::Values(
    LogRow{u""_s, {u"parseDiff: 0 chars"_s, u"parseDiff: 0 files"_s}},
    // A letter with a combining accent and a CR LF pair each count once.
    LogRow{u"diff --git a/e\u0301 b/e\u0301\r\n"_s,
           {u"parseDiff: 19 chars"_s, u"parseDiff: 1 files"_s}},
    LogRow{u"diff --git a/a b/a\ndiff --git a/b b/b\n"_s,
           {u"parseDiff: 38 chars"_s, u"parseDiff: 2 files"_s}}));

} // namespace

// git quotes a name that is not UTF-8 as octal bytes; once read it shows like a valid name with
// replacement characters, so the file is marked and its look-alike is not.
TEST(ParseDiff, MarksAFileWhoseNameIsNotUtf8)
{
    // The doubled backslashes leave git's octal escapes as text for the parser to decode. The
    // first name's bytes 351 377 are not valid UTF-8, while 357 277 275 in the second is the valid
    // encoding of U+FFFD itself. The u prefix on the first piece applies to the whole joined
    // literal.
    const QString output = u"diff --git \"a/lat\\351\\377.txt\" \"b/lat\\351\\377.txt\"\n"
                           "index 1111111..2222222 100644\n"
                           "--- \"a/lat\\351\\377.txt\"\n"
                           "+++ \"b/lat\\351\\377.txt\"\n"
                           "@@ -1 +1 @@\n"
                           "-mine\n"
                           "+mine changed\n"
                           "diff --git \"a/lat\\357\\277\\275\\357\\277\\275.txt\" \"b/lat\\357\\277\\275\\357\\277\\275.txt\"\n"
                           "index 3333333..4444444 100644\n"
                           "--- \"a/lat\\357\\277\\275\\357\\277\\275.txt\"\n"
                           "+++ \"b/lat\\357\\277\\275\\357\\277\\275.txt\"\n"
                           "@@ -1 +1 @@\n"
                           "-keep me\n"
                           "+precious edit\n"_s;
    const DiffResult result = GitOutputParser::parseDiff(output);
    // Stops the test here if the count is wrong, because the lines below index both files. It also
    // shows that two files whose decoded names are equal stay separate.
    ASSERT_EQ(result.files.size(), 2);
    // Both paths come out the same, so newPath alone can't tell the two files apart.
    EXPECT_EQ(result.files[0].newPath, u"lat\uFFFD\uFFFD.txt"_s);
    EXPECT_EQ(result.files[1].newPath, u"lat\uFFFD\uFFFD.txt"_s);
    // The flag has to come from the raw bytes: looking for U+FFFD in the decoded name would mark
    // the second file as well.
    EXPECT_TRUE(result.files[0].hasUndecodableName);
    EXPECT_FALSE(result.files[1].hasUndecodableName);
}
