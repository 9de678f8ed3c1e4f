#include "Parsing/SingleHunkPatch.h"

#include "Parsing/DiffParser.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

DiffHunk makeHunk(qint64 oldStart, qint64 oldCount, qint64 newStart, qint64 newCount)
{
    DiffHunk hunk;
    hunk.oldStart = oldStart;
    hunk.oldCount = oldCount;
    hunk.newStart = newStart;
    hunk.newCount = newCount;
    return hunk;
}

// The hunk as the pane showed it: "@@" line and lines, read by the diff parser.
DiffHunk shown(const QByteArray &hunkText)
{
    const DiffResult parsed = GitOutputParser::parseDiff(
        QString::fromUtf8("diff --git a/s.txt b/s.txt\n--- a/s.txt\n+++ b/s.txt\n" + hunkText));
    if (parsed.files.size() != 1 || parsed.files[0].hunks.size() != 1) {
        ADD_FAILURE() << "not one hunk: " << hunkText.toStdString();
        return {};
    }
    return parsed.files[0].hunks[0];
}

// Hunk `place` of a diff of one file as the pane showed it, read by the diff parser: it knows the
// hunks shown around it.
DiffHunk shownIn(const QByteArray &hunksText, qsizetype place)
{
    const DiffResult parsed = GitOutputParser::parseDiff(
        QString::fromUtf8("diff --git a/s.txt b/s.txt\n--- a/s.txt\n+++ b/s.txt\n" + hunksText));
    if (parsed.files.size() != 1 || parsed.files[0].hunks.size() <= place) {
        ADD_FAILURE() << "no hunk " << place << ": " << hunksText.toStdString();
        return {};
    }
    return parsed.files[0].hunks[place];
}

const QByteArray fileHeader = "diff --git a/f.txt b/f.txt\n"
                              "index 1111111..2222222 100644\n"
                              "--- a/f.txt\n"
                              "+++ b/f.txt\n";
const QByteArray firstHunk = "@@ -1,4 +1,4 @@ first\n"
                             " a\n"
                             "-b\n"
                             "+B\n"
                             " c\n"
                             " d\n";
// The file's last line has no line end, before and after the change.
const QByteArray lastHunk = "@@ -10,2 +10,2 @@\n"
                            " j\n"
                            "-k\n"
                            "\\ No newline at end of file\n"
                            "+K\n"
                            "\\ No newline at end of file\n";
const QByteArray twoHunks = fileHeader + firstHunk + lastHunk;
// A hunk between the two that adds two lines.
const QByteArray addsTwo = "@@ -6 +6,3 @@\n f\n+g\n+h\n";
// The same change twice, each adding a line.
const QByteArray twins = "@@ -3,2 +3,3 @@\n a\n+u\n b\n@@ -9,2 +10,3 @@\n a\n+u\n b\n";
const QByteArray secondTwinAfterTheFirstStaged = "@@ -10,2 +10,3 @@\n a\n+u\n b\n";

// A rename and a copy as `git diff -M` and `git diff -C` print them.
const QByteArray renamed = "diff --git a/old.txt b/new.txt\n"
                           "similarity index 80%\n"
                           "rename from old.txt\n"
                           "rename to new.txt\n"
                           "index 1111111..2222222 100644\n"
                           "--- a/old.txt\n"
                           "+++ b/new.txt\n";
const QByteArray copied = "diff --git a/old.txt b/new.txt\n"
                          "similarity index 80%\n"
                          "copy from old.txt\n"
                          "copy to new.txt\n"
                          "index 1111111..2222222 100644\n"
                          "--- a/old.txt\n"
                          "+++ b/new.txt\n";

// A symlink replaced by a file: two sections for one path, the link's deletion and the file's
// addition.
const QByteArray linkDeletion = "diff --git a/link b/link\n"
                                "deleted file mode 120000\n"
                                "index 1de5659..0000000\n"
                                "--- a/link\n"
                                "+++ /dev/null\n"
                                "@@ -1 +0,0 @@\n"
                                "-target\n"
                                "\\ No newline at end of file\n";
const QByteArray fileAddition = "diff --git a/link b/link\n"
                                "new file mode 100644\n"
                                "index 0000000..814f4a4\n"
                                "--- /dev/null\n"
                                "+++ b/link\n"
                                "@@ -0,0 +1,2 @@\n"
                                "+one\n"
                                "+two\n";

struct PatchCase
{
    std::string name;
    QByteArray diff;
    DiffHunk hunk;
    QByteArray expected;

    friend void PrintTo(const PatchCase &row, std::ostream *os) { *os << row.name; }
};

class SingleHunkPatch : public testing::TestWithParam<PatchCase> {};

TEST_P(SingleHunkPatch, CutsTheFileHeaderAndTheOneHunk)
{
    EXPECT_EQ(singleHunkPatch(GetParam().diff, GetParam().hunk), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SingleHunkPatch,
    testing::Values(
        PatchCase{"emptyDiff", QByteArray(), shown(firstHunk), QByteArray()},
        PatchCase{"binaryWithoutHunks",
                  "diff --git a/i.png b/i.png\nindex 1111111..2222222 100644\n"
                  "Binary files a/i.png and b/i.png differ\n",
                  shown(firstHunk), QByteArray()},
        // Not the last hunk: the patch stops before the next header, and the backslash line that
        // follows the other hunk's lines is dropped with them.
        PatchCase{"firstOfTwo", twoHunks, shown(firstHunk), fileHeader + firstHunk},
        // The last hunk keeps its backslash lines and the empty line after the final line feed.
        PatchCase{"lastOfTwo", twoHunks, shown(lastHunk), fileHeader + lastHunk + "\n"},
        // Another hunk staged, discarded or unstaged since the pane showed this one moved one
        // side's lines: the hunk is found by its lines, and the patch carries git's numbers of now.
        PatchCase{"movedByAStagedHunk", twoHunks,
                  shownIn(firstHunk + addsTwo + "@@ -8,2 +10,2 @@\n j\n-k\n\\ No newline at end of file\n+K\n"
                                                "\\ No newline at end of file\n",
                          2),
                  fileHeader + lastHunk + "\n"},
        PatchCase{"movedByADiscardedHunk", twoHunks,
                  shownIn(firstHunk + addsTwo + "@@ -10,2 +12,2 @@\n j\n-k\n\\ No newline at end of file\n+K\n"
                                                "\\ No newline at end of file\n",
                          2),
                  fileHeader + lastHunk + "\n"},
        // Unstaged, a hunk that added two lines leaves the index and comes back to the working
        // tree's diff: the old side lost its lines.
        PatchCase{"movedByAnUnstagedHunk", fileHeader + "@@ -1 +1,3 @@\n a\n+n\n+m\n" + "@@ -3 +5 @@\n-x\n+y\n",
                  shownIn("@@ -5 +5 @@\n-x\n+y\n", 0), fileHeader + "@@ -3 +5 @@\n-x\n+y\n\n"},
        // Its twin, the same lines further on, is another change: staged or discarded since, the
        // hunk is gone, whichever twin it was.
        PatchCase{"theFirstTwinStaged", fileHeader + secondTwinAfterTheFirstStaged, shownIn(twins, 0), QByteArray()},
        PatchCase{"theFirstTwinDiscarded", fileHeader + "@@ -9,2 +9,3 @@\n a\n+u\n b\n", shownIn(twins, 0),
                  QByteArray()},
        PatchCase{"theSecondTwinStaged", fileHeader + "@@ -3,2 +3,3 @@\n a\n+u\n b\n", shownIn(twins, 1),
                  QByteArray()},
        PatchCase{"theSecondTwinAfterTheFirstStaged", fileHeader + secondTwinAfterTheFirstStaged, shownIn(twins, 1),
                  fileHeader + secondTwinAfterTheFirstStaged + "\n"},
        // Its lines are no longer git's: nothing, whatever the numbers.
        PatchCase{"anAddedLineEditedAgain", twoHunks, shown("@@ -1,4 +1,4 @@ first\n a\n-b\n+B2\n c\n d\n"),
                  QByteArray()},
        PatchCase{"aRemovedLineOtherNow", twoHunks, shown("@@ -1,4 +1,4 @@ first\n a\n-b2\n+B\n c\n d\n"),
                  QByteArray()},
        PatchCase{"contextEdited", twoHunks, shown("@@ -1,4 +1,4 @@ first\n A\n-b\n+B\n c\n d\n"), QByteArray()},
        // A change made next to it joined it: git's hunk holds more lines than the one shown.
        PatchCase{"grownSinceShown", twoHunks, shown("@@ -1,3 +1,3 @@ first\n a\n-b\n+B\n c\n"), QByteArray()},
        PatchCase{"shrunkSinceShown", twoHunks, shown("@@ -1,5 +1,5 @@ first\n a\n-b\n+B\n c\n d\n e\n"),
                  QByteArray()},
        // A last line without its line end is another line.
        PatchCase{"lineEndAddedSince", twoHunks, shown("@@ -10,2 +10,2 @@\n j\n-k\n+K\n"), QByteArray()},
        PatchCase{"carriageReturnAddedSince", fileHeader + "@@ -1 +1 @@\n-x\r\n+y\r\n",
                  shown("@@ -1 +1 @@\n-x\n+y\n"), QByteArray()},
        // Two hunks with the same lines: the one with the shown numbers, else the one whose start
        // is nearest to the shown one's.
        PatchCase{"twinWithTheShownNumbers", fileHeader + "@@ -3 +3 @@\n-x\n+y\n@@ -9 +9 @@\n-x\n+y\n",
                  shown("@@ -3 +3 @@\n-x\n+y\n"), fileHeader + "@@ -3 +3 @@\n-x\n+y\n"},
        PatchCase{"twinNearestToTheShownStart", fileHeader + "@@ -3 +3 @@\n-x\n+y\n@@ -11 +11 @@\n-x\n+y\n",
                  shownIn("@@ -3 +3 @@\n-x\n+y\n" + addsTwo + "@@ -9 +11 @@\n-x\n+y\n", 2),
                  fileHeader + "@@ -11 +11 @@\n-x\n+y\n\n"},
        // Each hunk comes with its own section's header and ends where the next section begins.
        PatchCase{"typeChangeFirstSection", linkDeletion + fileAddition,
                  shown("@@ -1 +0,0 @@\n-target\n\\ No newline at end of file\n"), linkDeletion},
        PatchCase{"typeChangeSecondSection", linkDeletion + fileAddition, shown("@@ -0,0 +1,2 @@\n+one\n+two\n"),
                  fileAddition + "\n"},
        // Two sections with a hunk of the same numbers: the one with the lines, with its own header.
        PatchCase{"sameNumbersInTwoSections",
                  fileHeader + "@@ -3 +3 @@\n-x\n+y\n" + "diff --git a/g.txt b/g.txt\nnew mode 100755\n"
                      + "@@ -3 +3 @@\n-p\n+q\n@@ -9 +9 @@\n-r\n+s",
                  shown("@@ -3 +3 @@\n-p\n+q\n"), "diff --git a/g.txt b/g.txt\n@@ -3 +3 @@\n-p\n+q\n"},
        PatchCase{"sameNumbersInTwoSectionsTheFirst",
                  fileHeader + "@@ -3 +3 @@\n-x\n+y\n" + "diff --git a/g.txt b/g.txt\nnew mode 100755\n"
                      + "@@ -3 +3 @@\n-p\n+q\n@@ -9 +9 @@\n-r\n+s",
                  shown("@@ -3 +3 @@\n-x\n+y\n"), fileHeader + "@@ -3 +3 @@\n-x\n+y\n"},
        PatchCase{"countsLeftOut",
                  fileHeader + "@@ -3 +3 @@\n-x\n+y\n", shown("@@ -3 +3 @@\n-x\n+y\n"),
                  fileHeader + "@@ -3 +3 @@\n-x\n+y\n\n"},
        PatchCase{"newFile",
                  "diff --git a/n.txt b/n.txt\nnew file mode 100644\nindex 0000000..8baef1b\n"
                  "--- /dev/null\n+++ b/n.txt\n@@ -0,0 +1,5 @@\n+1\n+2\n+3\n+4\n+5\n",
                  shown("@@ -0,0 +1,5 @@\n+1\n+2\n+3\n+4\n+5\n"),
                  "diff --git a/n.txt b/n.txt\nnew file mode 100644\nindex 0000000..8baef1b\n"
                  "--- /dev/null\n+++ b/n.txt\n@@ -0,0 +1,5 @@\n+1\n+2\n+3\n+4\n+5\n\n"},
        // Without its rename lines git would still rename; without its copy lines it would take the
        // copy's source away. The similarity line is of no use to it.
        PatchCase{"renameLinesKept", renamed + "@@ -1 +1 @@\n-x\n+y\n", shown("@@ -1 +1 @@\n-x\n+y\n"),
                  "diff --git a/old.txt b/new.txt\nrename from old.txt\nrename to new.txt\n"
                  "index 1111111..2222222 100644\n--- a/old.txt\n+++ b/new.txt\n@@ -1 +1 @@\n-x\n+y\n\n"},
        PatchCase{"copyLinesKept", copied + "@@ -1 +1 @@\n-x\n+y\n", shown("@@ -1 +1 @@\n-x\n+y\n"),
                  "diff --git a/old.txt b/new.txt\ncopy from old.txt\ncopy to new.txt\n"
                  "index 1111111..2222222 100644\n--- a/old.txt\n+++ b/new.txt\n@@ -1 +1 @@\n-x\n+y\n\n"},
        // A hunk moves its lines, never the file's mode.
        PatchCase{"modeLinesLeftOut",
                  "diff --git a/s.sh b/s.sh\nold mode 100644\nnew mode 100755\nindex 1111111..2222222\n"
                  "--- a/s.sh\n+++ b/s.sh\n@@ -1 +1 @@\n-x\n+y\n",
                  shown("@@ -1 +1 @@\n-x\n+y\n"),
                  "diff --git a/s.sh b/s.sh\nindex 1111111..2222222\n"
                  "--- a/s.sh\n+++ b/s.sh\n@@ -1 +1 @@\n-x\n+y\n\n"},
        // A new file's mode is part of adding it.
        PatchCase{"newExecutableFile",
                  "diff --git a/n.sh b/n.sh\nnew file mode 100755\nindex 0000000..8baef1b\n"
                  "--- /dev/null\n+++ b/n.sh\n@@ -0,0 +1 @@\n+1\n",
                  shown("@@ -0,0 +1 @@\n+1\n"),
                  "diff --git a/n.sh b/n.sh\nnew file mode 100755\nindex 0000000..8baef1b\n"
                  "--- /dev/null\n+++ b/n.sh\n@@ -0,0 +1 @@\n+1\n\n"},
        // A deleted line "-- x" shows as "--- x": after the first hunk header it is a body line.
        PatchCase{"bodyLineLikeAFileName",
                  fileHeader + "@@ -1,2 +1 @@\n--- x\n+++ y\n keep\n", shown("@@ -1,2 +1 @@\n--- x\n+++ y\n keep\n"),
                  fileHeader + "@@ -1,2 +1 @@\n--- x\n+++ y\n keep\n\n"},
        PatchCase{"carriageReturnsKept",
                  fileHeader + "@@ -1 +1 @@\n-x\r\n+y\r\n", shown("@@ -1 +1 @@\n-x\r\n+y\r\n"),
                  fileHeader + "@@ -1 +1 @@\n-x\r\n+y\r\n\n"},
        // Bytes that are not UTF-8 pass through unchanged.
        PatchCase{"latin1Bytes",
                  fileHeader + "@@ -1 +1 @@\n-caf\xe9\n+th\xe9\n", shown("@@ -1 +1 @@\n-caf\xe9\n+th\xe9\n"),
                  fileHeader + "@@ -1 +1 @@\n-caf\xe9\n+th\xe9\n\n"},
        // A hunk the pane never read from git has no lines, and is none of git's.
        PatchCase{"numbersWithoutLines", twoHunks, makeHunk(1, 4, 1, 4), QByteArray()}),
    [](const testing::TestParamInfo<PatchCase> &info) { return info.param.name; });

struct FileCase
{
    std::string name;
    QByteArray diff;
    QString path;
    HunkPatchNames names;
    QByteArray expected;

    friend void PrintTo(const FileCase &row, std::ostream *os) { *os << row.name; }
};

class SingleHunkPatchOfOneFile : public testing::TestWithParam<FileCase> {};

const QByteArray oneLine = "@@ -1 +1 @@\n-x\n+y\n";

// Every row looks for the hunk oneLine.
TEST_P(SingleHunkPatchOfOneFile, TakesThatFilesSectionUnderTheAskedNames)
{
    EXPECT_EQ(singleHunkPatch(GetParam().diff, shown(oneLine), GetParam().path, GetParam().names),
              GetParam().expected);
}

// The source of a copy changed too: asked with both names, git shows its own section after the
// copy's, here with a hunk of the same numbers and lines.
const QByteArray sourceChanged = "diff --git a/old.txt b/old.txt\n"
                                 "index 1111111..3333333 100644\n"
                                 "--- a/old.txt\n"
                                 "+++ b/old.txt\n"
                                 "@@ -1 +1 @@\n-x\n+y\n";
// A name with a space ends its "--- " and "+++ " lines with a TAB; one that is not ASCII is quoted.
const QByteArray renamedToQuotedName = "diff --git a/old.txt \"b/caf\\303\\251 new.txt\"\n"
                                       "similarity index 85%\n"
                                       "rename from old.txt\n"
                                       "rename to \"caf\\303\\251 new.txt\"\n"
                                       "index 1c99002..ba6194f 100644\n"
                                       "--- a/old.txt\n"
                                       "+++ \"b/caf\\303\\251 new.txt\"\t\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, SingleHunkPatchOfOneFile,
    testing::Values(
        FileCase{"renameAsShown", renamed + oneLine, u"new.txt"_s, HunkPatchNames::asShown,
                 "diff --git a/old.txt b/new.txt\nrename from old.txt\nrename to new.txt\n"
                 "index 1111111..2222222 100644\n--- a/old.txt\n+++ b/new.txt\n"
                     + oneLine + "\n"},
        // The index line goes too: its first blob is the old name's.
        FileCase{"renameUnderTheNewName", renamed + oneLine, u"new.txt"_s, HunkPatchNames::newNameOnly,
                 "diff --git a/new.txt b/new.txt\n--- a/new.txt\n+++ b/new.txt\n" + oneLine + "\n"},
        FileCase{"copyUnderTheNewName", copied + oneLine + sourceChanged, u"new.txt"_s, HunkPatchNames::newNameOnly,
                 "diff --git a/new.txt b/new.txt\n--- a/new.txt\n+++ b/new.txt\n" + oneLine},
        FileCase{"copyAsShown", copied + oneLine + sourceChanged, u"new.txt"_s, HunkPatchNames::asShown,
                 "diff --git a/old.txt b/new.txt\ncopy from old.txt\ncopy to new.txt\n"
                 "index 1111111..2222222 100644\n--- a/old.txt\n+++ b/new.txt\n"
                     + oneLine},
        FileCase{"anotherFilesHunkIsNotFound", sourceChanged, u"new.txt"_s, HunkPatchNames::asShown, QByteArray()},
        FileCase{"quotedNameWithASpace", renamedToQuotedName + oneLine, u"caf\u00e9 new.txt"_s,
                 HunkPatchNames::newNameOnly,
                 "diff --git \"a/caf\\303\\251 new.txt\" \"b/caf\\303\\251 new.txt\"\n"
                 "--- \"a/caf\\303\\251 new.txt\"\t\n+++ \"b/caf\\303\\251 new.txt\"\t\n"
                     + oneLine + "\n"},
        // A file that keeps its name keeps its header, whichever names are asked for.
        FileCase{"plainChangeUnderTheNewName", fileHeader + oneLine, u"f.txt"_s, HunkPatchNames::newNameOnly,
                 fileHeader + oneLine + "\n"}),
    [](const testing::TestParamInfo<FileCase> &info) { return info.param.name; });

struct HeaderCase
{
    std::string name;
    QByteArray line;
    bool matches;
};

class HunkHeader : public testing::TestWithParam<HeaderCase> {};

// Every row is tested against the hunk (12, 5, 12, 7).
TEST_P(HunkHeader, ComparesTheFourNumbersOnly)
{
    EXPECT_EQ(hunkHeaderMatches(GetParam().line, makeHunk(12, 5, 12, 7)), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HunkHeader,
    testing::Values(HeaderCase{"plain", "@@ -12,5 +12,7 @@", true},
                    HeaderCase{"sectionHeading", "@@ -12,5 +12,7 @@ void run()", true},
                    HeaderCase{"headingWithAtSigns", "@@ -12,5 +12,7 @@ x @@ -1 +1 @@", true},
                    HeaderCase{"tabsAndSpacesTrimmed", "@@\t -12,5 +12,7\t @@", true},
                    HeaderCase{"furtherPiecesIgnored", "@@ -12,5 +12,7 +3 @@", true},
                    HeaderCase{"doubledSpace", "@@ -12,5  +12,7 @@", false},
                    HeaderCase{"swappedSigns", "@@ +12,5 -12,7 @@", false},
                    HeaderCase{"onlyOneRange", "@@ -12,5 @@", false},
                    HeaderCase{"unreadableStart", "@@ -x,5 +12,7 @@", false},
                    HeaderCase{"otherNewCount", "@@ -12,5 +12,6 @@", false},
                    HeaderCase{"noSecondMarker", "@@ -12,5 +12,7", true},
                    HeaderCase{"markerOnly", "@@", false}),
    [](const testing::TestParamInfo<HeaderCase> &info) { return info.param.name; });

struct RangeCase
{
    std::string name;
    QByteArray text;
    std::optional<std::pair<qint64, qint64>> expected;
};

class HunkRange : public testing::TestWithParam<RangeCase> {};

TEST_P(HunkRange, ReadsStartAndCount)
{
    EXPECT_EQ(parseHunkRange(GetParam().text), GetParam().expected);
}

using Range = std::pair<qint64, qint64>;

INSTANTIATE_TEST_SUITE_P(
    Rows, HunkRange,
    testing::Values(RangeCase{"startAndCount", "-12,3", Range{12, 3}},
                    RangeCase{"countLeftOut", "+7", Range{7, 1}},
                    RangeCase{"unreadableCount", "+7,x", Range{7, 1}},
                    RangeCase{"emptyCount", "+7,", Range{7, 1}},
                    RangeCase{"zeroes", "-0,0", Range{0, 0}},
                    RangeCase{"signedStart", "+-5,2", Range{-5, 2}},
                    RangeCase{"largestStart", "+9223372036854775807", Range{9223372036854775807, 1}},
                    RangeCase{"startBeyond64Bits", "+9223372036854775808", std::nullopt},
                    RangeCase{"unreadableStart", "-x,3", std::nullopt},
                    RangeCase{"blankBeforeStart", "- 5", std::nullopt},
                    RangeCase{"signOnly", "-", std::nullopt},
                    RangeCase{"empty", "", std::nullopt}),
    [](const testing::TestParamInfo<RangeCase> &info) { return info.param.name; });

} // namespace
