/*
 * Checks the decision about what a diff pane shows for a file, given the view mode, the file's
 * diff record, an optional inspection and the user's wish to see a large file anyway. The table
 * sends each combination through one routing call and compares the chosen kind and its label.
 * Further tests cover the text form of the modes and the helpers that derive a display path, a git
 * object name and a full path from the same diff record.
 */
#include "Models/CodeDiffContent.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Content = CodeDiffContent::Kind;

// Sets only the policy and the binary flag; the remaining metadata keeps its defaults, so a row
// that depends on size has to use largeOf.
std::optional<FileInspection> inspected(FileOpenPolicy policy, bool isBinary = false)
{
    FileInspection inspection;
    inspection.policy = policy;
    inspection.metadata.isBinary = isBinary;
    return inspection;
}

struct RouteCase
{
    const char *name;
    CodeDiffMode mode;
    // Empty when the file was not inspected; the choice then rests on the diff's own binary flag,
    // the extension and the mode.
    std::optional<FileInspection> inspection;
    bool isBinary;
    QString newPath;
    QString oldPath;
    // Lifts the notice for a large text file, but only up to the display limit.
    bool forceLargeFile;
    Content expected;
    // Filled only in the rows that expect an unsupportedNotice; the other kinds expect an empty
    // label.
    QString label;
};

void PrintTo(const RouteCase &c, std::ostream *os) { *os << c.name; }

class CodeDiffRoutingTable : public testing::TestWithParam<RouteCase> {};

const std::optional<FileInspection> none;

// Size matters once the user has asked to see the file: at displayLimitBytes exactly it is shown,
// and one byte more brings the notice back, so the limit itself is still allowed.
std::optional<FileInspection> largeOf(quint64 size)
{
    std::optional<FileInspection> inspection = inspected(FileOpenPolicy::largeText);
    inspection->metadata.size = size;
    return inspection;
}

} // namespace

TEST_P(CodeDiffRoutingTable, PicksWhatThePaneShows)
{
    const RouteCase &c = GetParam();
    FileDiff file;
    file.newPath = c.newPath;
    file.oldPath = c.oldPath;
    file.isBinary = c.isBinary;
    const CodeDiffContent shown = CodeDiffRouting::content(c.mode, file, c.inspection, c.forceLargeFile);
    // Compared as plain integers, so a failure prints two numbers that can be looked up in the
    // enum.
    EXPECT_EQ(int(shown.kind), int(c.expected));
    EXPECT_EQ(shown.label, c.label);
}

// The rows fix which input wins. An inspection that says image beats an extension such as ".dat",
// but one that says text does not overrule a diff marked binary, so "data.txt" still gets the
// notice. The image extension is matched without regard to case. An SVG that is text shows hunks
// in diff mode and a picture in file mode. The label is "binary" for binary content, "folder" for
// a directory, and the extension for the uninspectable "queue.fifo".
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeDiffRoutingTable,
    testing::Values(
        // A large text file: the notice in every mode until the user asks to see it.
        RouteCase{"large_diff", CodeDiffMode::diff, inspected(FileOpenPolicy::largeText), false, u"big.txt"_s, {}, false,
                  Content::largeFileNotice, {}},
        RouteCase{"large_split", CodeDiffMode::split, inspected(FileOpenPolicy::largeText), false, u"big.txt"_s, {},
                  false, Content::largeFileNotice, {}},
        RouteCase{"large_file", CodeDiffMode::file, inspected(FileOpenPolicy::largeText), false, u"big.txt"_s, {}, false,
                  Content::largeFileNotice, {}},
        RouteCase{"large_shown_anyway_diff", CodeDiffMode::diff, inspected(FileOpenPolicy::largeText), false,
                  u"big.txt"_s, {}, true, Content::unifiedHunks, {}},
        RouteCase{"large_shown_anyway_file", CodeDiffMode::file, inspected(FileOpenPolicy::largeText), false,
                  u"big.txt"_s, {}, true, Content::wholeFile, {}},
        // Beyond the display limit a large file stays a notice even when asked for.
        RouteCase{"beyond_limit_shown_anyway_diff", CodeDiffMode::diff, largeOf(CodeDiffRouting::displayLimitBytes + 1),
                  false, u"huge.log"_s, {}, true, Content::largeFileNotice, {}},
        RouteCase{"beyond_limit_shown_anyway_file", CodeDiffMode::file, largeOf(CodeDiffRouting::displayLimitBytes + 1),
                  false, u"huge.log"_s, {}, true, Content::largeFileNotice, {}},
        RouteCase{"at_limit_shown_anyway_file", CodeDiffMode::file, largeOf(CodeDiffRouting::displayLimitBytes), false,
                  u"huge.log"_s, {}, true, Content::wholeFile, {}},
        // Binary diffs without an inspection go by the extension.
        RouteCase{"binary_png_upper_case_diff", CodeDiffMode::diff, none, true, u"logo.PNG"_s, {}, false, Content::image, {}},
        RouteCase{"binary_png_split", CodeDiffMode::split, none, true, u"logo.PNG"_s, {}, false, Content::image, {}},
        RouteCase{"binary_png_file", CodeDiffMode::file, none, true, u"logo.PNG"_s, {}, false, Content::image, {}},
        // Content that is not text is binary, whatever its extension claims.
        RouteCase{"binary_bin", CodeDiffMode::diff, none, true, u"x.bin"_s, {}, false, Content::unsupportedNotice,
                  u"binary"_s},
        RouteCase{"binary_md_diff", CodeDiffMode::diff, none, true, u"notes/binary.md"_s, {}, false,
                  Content::unsupportedNotice, u"binary"_s},
        RouteCase{"binary_without_extension", CodeDiffMode::file, none, true, u"LICENSE"_s, {}, false,
                  Content::unsupportedNotice, u"binary"_s},
        RouteCase{"text_svg_diff", CodeDiffMode::diff, none, false, u"a.svg"_s, {}, false, Content::unifiedHunks, {}},
        RouteCase{"text_svg_file", CodeDiffMode::file, none, false, u"a.svg"_s, {}, false, Content::image, {}},
        RouteCase{"text_split", CodeDiffMode::split, none, false, u"a.cpp"_s, {}, false, Content::splitHunks, {}},
        RouteCase{"text_file", CodeDiffMode::file, none, false, u"a.cpp"_s, {}, false, Content::wholeFile, {}},
        RouteCase{"folder_file", CodeDiffMode::file, inspected(FileOpenPolicy::directory), false, u"sub"_s, {}, false,
                  Content::unsupportedNotice, u"folder"_s},
        RouteCase{"binary_diff_inspected_as_text", CodeDiffMode::diff, inspected(FileOpenPolicy::text), true,
                  u"data.txt"_s, {}, false, Content::unsupportedNotice, u"binary"_s},
        RouteCase{"inspected_unsupported", CodeDiffMode::file, inspected(FileOpenPolicy::unsupported, true), true,
                  u"lib/a.SO"_s, {}, false, Content::unsupportedNotice, u"binary"_s},
        RouteCase{"inspected_binary_md_file", CodeDiffMode::file, inspected(FileOpenPolicy::unsupported, true), true,
                  u"binary.md"_s, {}, false, Content::unsupportedNotice, u"binary"_s},
        // A pipe or a device has no content at all: only its name is there to go by.
        RouteCase{"inspected_not_a_regular_file", CodeDiffMode::file, inspected(FileOpenPolicy::unsupported), false,
                  u"run/queue.fifo"_s, {}, false, Content::unsupportedNotice, u"fifo"_s},
        RouteCase{"inspected_image_diff_binary", CodeDiffMode::diff, inspected(FileOpenPolicy::image), true,
                  u"a.dat"_s, {}, false, Content::image, {}},
        // A deletion is named by its old path.
        RouteCase{"deleted_png", CodeDiffMode::file, none, true, QString(), u"old/icon.png"_s, false, Content::image,
                  {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CodeDiffMode, TextsAndOrder)
{
    EXPECT_EQ(allCodeDiffModes(), (QList<CodeDiffMode>{CodeDiffMode::diff, CodeDiffMode::split, CodeDiffMode::file}));
    // Converting to text and back must return the same mode, so a mode whose text the parser does
    // not know would fail here.
    for (const CodeDiffMode mode : allCodeDiffModes())
        EXPECT_EQ(codeDiffModeFromRawValue(rawValue(mode)), mode);
    EXPECT_EQ(rawValue(CodeDiffMode::diff), u"Diff"_s);
    EXPECT_EQ(rawValue(CodeDiffMode::split), u"Split"_s);
    EXPECT_EQ(rawValue(CodeDiffMode::file), u"File"_s);
    // Matching is exact: the stored text is "Diff", so the lower-case form is refused rather than
    // mapped to a default.
    EXPECT_EQ(codeDiffModeFromRawValue(u"diff"), std::nullopt);
    EXPECT_EQ(codeDiffModeFromRawValue(u""), std::nullopt);
}

TEST(CodeDiffRouting, DisplayPathIsTheNewPathElseTheOld)
{
    FileDiff file;
    file.oldPath = u"a.txt"_s;
    file.newPath = u"b.txt"_s;
    EXPECT_EQ(CodeDiffRouting::displayPath(file), u"b.txt"_s);
    // An empty new path is how these tests describe a deleted file, which leaves the old path as
    // its only name.
    file.newPath.clear();
    EXPECT_EQ(CodeDiffRouting::displayPath(file), u"a.txt"_s);
}

TEST(CodeDiffRouting, ACommitsFileIsItsObjectOrTheOneBeforeItsDeletion)
{
    FileDiff file;
    file.oldPath = u"old name.txt"_s;
    file.newPath = u"dir/new.txt"_s;
    // This is git's commit:path form. The path is used as it stands, without quoting, even when it
    // contains a space as below.
    EXPECT_EQ(CodeDiffRouting::blobObject(u"abc123"_s, file), u"abc123:dir/new.txt"_s);
    file.newPath.clear();
    // The deleting commit no longer contains the file, so "^" steps to its first parent, where the
    // old path still exists.
    EXPECT_EQ(CodeDiffRouting::blobObject(u"abc123"_s, file), u"abc123^:old name.txt"_s);
}

TEST(CodeDiffRouting, FullPathJoinsWithOneSlash)
{
    EXPECT_EQ(CodeDiffRouting::fullPath(u"/r"_s, u"a/b.txt"_s), u"/r/a/b.txt"_s);
    // A root that already ends in a slash must not produce "/r//a.txt".
    EXPECT_EQ(CodeDiffRouting::fullPath(u"/r/"_s, u"a.txt"_s), u"/r/a.txt"_s);
}
