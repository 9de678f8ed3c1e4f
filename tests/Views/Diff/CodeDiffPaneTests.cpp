/*
 * Drives a CodeDiffPane through setInputs and checks which of its views becomes current: the hunk
 * list, the large-file notice, the unsupported notice, the image comparison or the whole-file
 * view. The helpers build the three things the choice depends on, namely a diff, an inspection
 * result and a mode, and the fixture adds a themed pane and a temporary repository for the files
 * read from disk. Text and images load through the event loop, so a test sets the inputs, waits
 * for the load to end and only then reads rows or dimensions. A second fixture gives the pane a
 * blob reader over real git, so that a commit's version can be told from the one on disk.
 */
#include "Views/Diff/CodeDiffPane.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Diff/FileContentView.h"
#include "Views/Diff/FileRowsView.h"
#include "Views/Diff/ImageComparisonView.h"
#include "Views/Diff/ImageFileView.h"
#include "Views/Diff/PreviewNotice.h"
#include "support/DiffSamples.h"
#include "support/EventLoop.h"
#include "support/Screenshots.h"
#include "support/TempRepo.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = CodeDiffContent::Kind;

// Posted events go first, then one pass of the event loop, so that layout and visibility changes
// caused by setInputs or show() have taken effect before a test clicks a widget or asks whether it
// is visible.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Nothing is read from disk here: the size and line count are simply claimed, which lets a test
// present a five-byte file as a huge one. An empty lineCount stands for lines that were not
// counted, and the notice then says "unknown line count".
FileInspection inspection(FileOpenPolicy policy, quint64 size = 100, std::optional<qint64> lineCount = 3)
{
    FileInspection result;
    result.policy = policy;
    result.metadata.size = size;
    result.metadata.lineCount = lineCount;
    return result;
}

// What the inspection finds in a file that holds a zero byte.
FileInspection binaryContent()
{
    // The policy alone would give the general unsupported notice. The isBinary flag set next goes
    // with the "Binary file" title that the binary_md case expects.
    FileInspection result = inspection(FileOpenPolicy::unsupported, 4096, std::nullopt);
    result.metadata.isBinary = true;
    return result;
}

// Ten million bytes and one: above the default limit, and too long to have its lines counted.
FileInspection largeText() { return inspection(FileOpenPolicy::largeText, 10'000'001, std::nullopt); }

// Each call makes a new id, so two diffs of the same path are still different files by id. A test
// that wants the pane to see the same file again must reuse the Inputs it already has instead of
// calling this twice.
FileDiff fileAt(const QString &path, bool isBinary = false)
{
    FileDiff file = DiffSamples::twoHunks();
    file.id = QUuid::createUuid();
    file.oldPath = file.newPath = path;
    file.isBinary = isBinary;
    // A binary file has no text hunks, so the sample's two are dropped while the id and both paths
    // stay.
    if (isBinary)
        file.hunks.clear();
    return file;
}

// Encodes a plain image in memory. The tests tell versions of an image apart by the pixel size, so
// the width and height are what matter and the colour is not checked.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x34, 0xC7, 0x59));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// Collects the text of each row through the copy role, in row order. The view must exist and have
// finished loading, since the rows view and its model are used without a null check.
QStringList rowTexts(const FileContentView &view)
{
    QStringList texts;
    const FileTextModel *model = view.rowsView()->textModel();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row).data(CodeRowsView::CopyTextRole).toString());
    return texts;
}

// Holds one pane per test, themed but not shown. A test that needs real visibility or mouse input
// has to resize and show the pane itself; the others use currentView() or isVisibleTo(), which
// work on a hidden pane.
class CodeDiffPaneTest : public testing::Test
{
protected:
    CodeDiffPaneTest() { WindowTheme::attach(&pane, &theme.engine()); }

    // Fills in what every test needs and leaves sourceCommit, forceLargeFile and renderMarkdown at
    // their defaults, so a test sets those on the result. Without the last argument the pane is
    // told of no inspection at all, which is different from an inspection that found text.
    CodeDiffPane::Inputs inputs(FileDiff file, CodeDiffMode mode, std::optional<FileInspection> inspected = {})
    {
        CodeDiffPane::Inputs in;
        in.fileDiff = std::move(file);
        in.repoPath = repo.path();
        in.mode = mode;
        in.inspection = std::move(inspected);
        return in;
    }

    // The view is checked for null first because it exists only once the whole-file mode has been
    // shown. Assert the result: reading rows after a wait that ran out would look at an unfinished
    // load.
    bool waitForFile()
    {
        return serveEventsUntil([this] { return pane.fileContentView() && !pane.fileContentView()->isLoading(); });
    }

    // Any state other than loading ends the wait, a failed load included, so the caller still has
    // to check the state or the dimensions.
    bool waitForImage()
    {
        return serveEventsUntil(
            [this] { return pane.imageView() && pane.imageView()->state() != ImageFileView::State::loading; });
    }

    // Members are destroyed in reverse order, so the pane goes first, while the theme engine
    // attached to it and the repository it reads from still exist. Keep the pane last.
    TestThemeEngine theme;
    TempRepo repo;
    CodeDiffPane pane;
};

} // namespace

// One row of the routing table: the inputs given to the pane and the view expected from them. The
// detail is compared in full for the unsupported notice but only as an ending for the large-file
// notice, and it is not looked at for the other kinds.
struct PaneCase
{
    const char *name;
    CodeDiffMode mode;
    std::optional<FileInspection> inspection;
    bool isBinary;
    QString path;
    Kind shown;
    // The notice's detail line.
    QString detail;
    // The unsupported notice's title.
    QString title = u"Preview not supported"_s;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in failure
// messages instead of a dump of its bytes. It must stay in the same namespace as PaneCase to be
// found.
void PrintTo(const PaneCase &c, std::ostream *os) { *os << c.name; }

class CodeDiffPaneContent : public CodeDiffPaneTest, public testing::WithParamInterface<PaneCase> {};

// Each outcome of the routing reaches its own view, with the notice's texts.
TEST_P(CodeDiffPaneContent, ShowsTheViewForTheFile)
{
    const PaneCase &c = GetParam();
    // Only the image and whole-file kinds read this file. The folder case also gets an ordinary
    // file at "sub", so its notice can come only from the policy in the inspection and not from a
    // look at the disk.
    repo.write(c.path, c.shown == Kind::image ? png(4, 4) : QByteArray("text\n"));
    pane.setInputs(inputs(fileAt(c.path, c.isBinary), c.mode, c.inspection));
    // Compared as integers so that a failure prints readable numbers.
    EXPECT_EQ(int(pane.content().kind), int(c.shown));
    switch (c.shown) {
    case Kind::unifiedHunks:
    case Kind::splitHunks:
        EXPECT_EQ(pane.currentView(), pane.hunkList());
        EXPECT_EQ(pane.hunkList()->hunkLayout(), c.shown == Kind::unifiedHunks ? HunkLayout::unified : HunkLayout::split);
        // The list must hold the hunks of the inputs just set, not merely be the current view.
        EXPECT_EQ(pane.hunkList()->rowModel()->file().hunks.size(), pane.inputs().fileDiff.hunks.size());
        break;
    case Kind::largeFileNotice:
        EXPECT_EQ(pane.currentView(), pane.largeFileNotice());
        EXPECT_EQ(pane.largeFileNotice()->title(), u"File too large to display"_s);
        EXPECT_EQ(pane.largeFileNotice()->symbolName(), u"exclamationmark.triangle"_s);
        // The detail begins with the file's size, so only its last part is compared: 3,000,000
        // bytes with 52,001 lines must end in " — 52001 lines", without a digit separator.
        EXPECT_TRUE(pane.largeFileNotice()->detail().endsWith(c.detail)) << pane.largeFileNotice()->detail().toStdString();
        ASSERT_NE(pane.largeFileNotice()->button(), nullptr);
        EXPECT_EQ(pane.largeFileNotice()->button()->text(), u"Show Anyway"_s);
        EXPECT_EQ(pane.largeFileNotice()->button()->toolTip(), u"Load and display this large file"_s);
        break;
    case Kind::unsupportedNotice:
        EXPECT_EQ(pane.currentView(), pane.unsupportedNotice());
        EXPECT_EQ(pane.unsupportedNotice()->title(), c.title);
        EXPECT_EQ(pane.unsupportedNotice()->symbolName(), u"doc.questionmark"_s);
        EXPECT_EQ(pane.unsupportedNotice()->detail(), c.detail);
        break;
    case Kind::image:
        ASSERT_NE(pane.imageView(), nullptr);
        EXPECT_EQ(pane.currentView(), pane.imageComparison());
        // The pane is not shown in this test, so isVisible() would be false for every child.
        // isVisibleTo() asks whether the image would appear if the comparison around it did.
        EXPECT_TRUE(pane.imageView()->isVisibleTo(pane.imageComparison()));
        ASSERT_TRUE(waitForImage());
        EXPECT_EQ(pane.imageView()->dimensionsText(), u"4 x 4"_s);
        break;
    case Kind::wholeFile:
        ASSERT_NE(pane.fileContentView(), nullptr);
        EXPECT_EQ(pane.currentView(), pane.fileContentView());
        ASSERT_TRUE(waitForFile());
        // "text\n" is split at its line feed, which leaves an empty second row after the final
        // one.
        EXPECT_EQ(rowTexts(*pane.fileContentView()), (QStringList{u"text"_s, u""_s}));
        break;
    }
}

// The last argument turns each case's name into the test's suffix. GoogleTest needs those names to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeDiffPaneContent,
    testing::Values(
        PaneCase{"large_diff", CodeDiffMode::diff, largeText(), false, u"big.txt"_s, Kind::largeFileNotice,
                 u" \u2014 unknown line count"_s},
        PaneCase{"large_split", CodeDiffMode::split, largeText(), false, u"big.txt"_s, Kind::largeFileNotice,
                 u" \u2014 unknown line count"_s},
        PaneCase{"large_file_counted", CodeDiffMode::file, inspection(FileOpenPolicy::largeText, 3'000'000, 52'001),
                 false, u"big.txt"_s, Kind::largeFileNotice, u" \u2014 52001 lines"_s},
        // One long line (a minified file): the count and " lines", as for any number.
        PaneCase{"large_file_one_line", CodeDiffMode::file, inspection(FileOpenPolicy::largeText, 3'000'000, 1),
                 false, u"big.txt"_s, Kind::largeFileNotice, u" \u2014 1 lines"_s},
        PaneCase{"text_diff", CodeDiffMode::diff, std::nullopt, false, u"a.swift"_s, Kind::unifiedHunks, {}},
        PaneCase{"text_split", CodeDiffMode::split, inspection(FileOpenPolicy::text), false, u"a.swift"_s,
                 Kind::splitHunks, {}},
        PaneCase{"text_file", CodeDiffMode::file, inspection(FileOpenPolicy::text), false, u"a.txt"_s,
                 Kind::wholeFile, {}},
        PaneCase{"png_capitals_diff", CodeDiffMode::diff, std::nullopt, true, u"logo.PNG"_s, Kind::image, {}},
        PaneCase{"png_capitals_file", CodeDiffMode::file, std::nullopt, true, u"logo.PNG"_s, Kind::image, {}},
        PaneCase{"bin", CodeDiffMode::diff, std::nullopt, true, u"x.bin"_s, Kind::unsupportedNotice,
                 u"Its content is not text and cannot be displayed"_s, u"Binary file"_s},
        PaneCase{"no_extension", CodeDiffMode::split, std::nullopt, true, u"LICENSE"_s, Kind::unsupportedNotice,
                 u"Its content is not text and cannot be displayed"_s, u"Binary file"_s},
        // Random bytes named like Markdown are a binary file, not an unsupported type.
        PaneCase{"binary_md", CodeDiffMode::file, binaryContent(), true, u"binary.md"_s, Kind::unsupportedNotice,
                 u"Its content is not text and cannot be displayed"_s, u"Binary file"_s},
        PaneCase{"folder", CodeDiffMode::file, inspection(FileOpenPolicy::directory), false, u"sub"_s,
                 Kind::unsupportedNotice, u".folder files cannot be displayed"_s},
        PaneCase{"binary_inspected_text", CodeDiffMode::diff, inspection(FileOpenPolicy::text), true, u"d.txt"_s,
                 Kind::unsupportedNotice, u"Its content is not text and cannot be displayed"_s, u"Binary file"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// The large-file notice asks the owner to show the file anyway; shown anyway it is hunks in the
// unified mode and the text in the whole-file mode; the next file starts with the notice again.
TEST_F(CodeDiffPaneTest, ShowAnywayAsksTheOwnerAndTheNextFileIsGuardedAgain)
{
    repo.write(u"big.txt"_s, "big\n");
    // The spy counts requests, which separates the two halves of the agreement: the pane only
    // emits the signal, and the view changes when new inputs arrive with forceLargeFile set.
    QSignalSpy asked(&pane, &CodeDiffPane::forceLargeFileRequested);
    CodeDiffPane::Inputs in = inputs(fileAt(u"big.txt"_s), CodeDiffMode::diff, largeText());
    pane.setInputs(in);
    pane.resize(500, 300);
    // The pane goes through a normal show, with layout and visible children, but no window appears
    // on the screen. The mouse click below needs a button that is laid out and visible.
    pane.setAttribute(Qt::WA_DontShowOnScreen);
    pane.show();
    settle();
    ASSERT_EQ(pane.currentView(), pane.largeFileNotice());
    QTest::mouseClick(pane.largeFileNotice()->button(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(pane.currentView(), pane.largeFileNotice()) << "the owner decides";

    // This plays the owner's answer: the same inputs, with the same file id, and only the flag
    // changed.
    in.forceLargeFile = true;
    pane.setInputs(in);
    EXPECT_EQ(pane.currentView(), pane.hunkList());
    in.mode = CodeDiffMode::file;
    pane.setInputs(in);
    EXPECT_EQ(pane.currentView(), pane.fileContentView());
    ASSERT_TRUE(waitForFile());
    EXPECT_EQ(pane.fileContentView()->fileContent(), u"big\n"_s);

    // Fresh inputs have forceLargeFile at its default again, so permission given for one file does
    // not carry over, even though the path is the same.
    pane.setInputs(inputs(fileAt(u"big.txt"_s), CodeDiffMode::file, largeText()));
    EXPECT_EQ(pane.currentView(), pane.largeFileNotice());
}

// A file beyond the display limit is not offered at all: the notice says how large it is and
// why it is not shown, in every mode, and even a request to show it reads nothing.
TEST_F(CodeDiffPaneTest, AFileBeyondTheDisplayLimitSaysWhyAndIsNeverShown)
{
    repo.write(u"huge.log"_s, "huge\n");
    pane.resize(500, 300);
    pane.setAttribute(Qt::WA_DontShowOnScreen);
    pane.show();
    // One byte over the limit is the smallest size that must be refused. The file on disk holds
    // only five bytes, so the refusal rests on the size in the inspection.
    const FileInspection huge =
        inspection(FileOpenPolicy::largeText, CodeDiffRouting::displayLimitBytes + 1, std::nullopt);
    for (const bool forced : {false, true}) {
        for (const CodeDiffMode mode : {CodeDiffMode::diff, CodeDiffMode::split, CodeDiffMode::file}) {
            SCOPED_TRACE(std::to_string(int(mode)) + (forced ? " forced" : ""));
            CodeDiffPane::Inputs in = inputs(fileAt(u"huge.log"_s), mode, huge);
            in.forceLargeFile = forced;
            pane.setInputs(in);
            settle();
            ASSERT_EQ(pane.currentView(), pane.largeFileNotice());
            const PreviewNotice &notice = *pane.largeFileNotice();
            EXPECT_EQ(notice.title(), u"File too large to display"_s);
            // The detail has two lines here. The first ends with the line count and a line feed,
            // and the second gives the reason, which is why one check looks inside the text and
            // the next at its end.
            EXPECT_TRUE(notice.detail().contains(u" \u2014 unknown line count\n"_s)) << notice.detail().toStdString();
            EXPECT_TRUE(notice.detail().endsWith(u"\nFiles over 100 MB cannot be displayed"_s))
                << notice.detail().toStdString();
            EXPECT_FALSE(notice.button()->isVisible());
        }
    }
    // The whole-file view was never even created, so none of the six combinations can have started
    // a read.
    EXPECT_EQ(pane.fileContentView(), nullptr);

    // Within the limit the offer is back.
    pane.setInputs(inputs(fileAt(u"huge.log"_s), CodeDiffMode::diff,
                          inspection(FileOpenPolicy::largeText, CodeDiffRouting::displayLimitBytes, std::nullopt)));
    // Exactly displayLimitBytes still counts as within the limit, so the same notice gets its
    // button back and loses the second line.
    EXPECT_TRUE(pane.largeFileNotice()->button()->isVisible());
    EXPECT_TRUE(pane.largeFileNotice()->detail().endsWith(u" \u2014 unknown line count"_s));
}

// Gives the pane one callback, hovers the second hunk to bring up its button and clicks it. The
// callback must not run while the pane is being set up, and must then receive exactly the hunk
// under the pointer.
TEST_F(CodeDiffPaneTest, HunkActionsReachTheListUnchangedAndAreNeverCalledHere)
{
    QList<DiffHunk> staged;
    CodeDiffPane::Inputs in = inputs(fileAt(u"a.swift"_s), CodeDiffMode::diff);
    in.onStageHunk = [&staged](const DiffHunk &hunk) { staged.append(hunk); };
    pane.setInputs(in);
    // Without a fade the buttons are in their final state right after the mouse move, so no
    // waiting is needed.
    pane.hunkList()->setHoverFadeDuration(0);
    pane.resize(700, 400);
    pane.setAttribute(Qt::WA_DontShowOnScreen);
    pane.show();
    settle();
    EXPECT_TRUE(staged.isEmpty());

    HunkListView &list = *pane.hunkList();
    // Hunks count from zero, so headerRow(1) is the header of the second one and the row after it
    // is that hunk's first line.
    const QPoint at = list.visualRect(list.rowModel()->index(list.rowModel()->headerRow(1) + 1)).center();
    // The move goes straight to the viewport, the widget that receives mouse events in an item
    // view, and carries both the local and the global position.
    QMouseEvent move(QEvent::MouseMove, at, list.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &move);
    QList<TButton *> visible;
    // The unstage and discard callbacks were left empty, so their buttons must stay hidden.
    // Searching all buttons under the list catches one that shows up without an action.
    for (TButton *button : list.findChildren<TButton *>()) {
        if (button->isVisible())
            visible.append(button);
    }
    ASSERT_EQ(visible.size(), 1) << "only the action that was given";
    EXPECT_EQ(visible[0]->text(), u"Stage"_s);
    QTest::mouseClick(visible[0], Qt::LeftButton);
    ASSERT_EQ(staged.size(), 1);
    EXPECT_EQ(staged[0].id, in.fileDiff.hunks[1].id);
}

// Changes the file on disk between two setInputs calls to find out whether the pane read it again:
// the old text means it kept what it had, and the new text means a new read.
TEST_F(CodeDiffPaneTest, SwitchingMarkdownOrModeBackKeepsTheFileUntilAnotherIsShown)
{
    repo.write(u"a.md"_s, "# A\n");
    CodeDiffPane::Inputs in = inputs(fileAt(u"a.md"_s), CodeDiffMode::file);
    pane.setInputs(in);
    ASSERT_TRUE(waitForFile());
    repo.write(u"a.md"_s, "# changed on disk\n");
    // The file id, path and mode are unchanged, so only the way the loaded text is drawn may
    // change.
    in.renderMarkdown = true;
    pane.setInputs(in);
    EXPECT_FALSE(pane.fileContentView()->isLoading()) << "no new read";
    EXPECT_EQ(pane.fileContentView()->fileContent(), u"# A\n"_s);
    EXPECT_TRUE(pane.fileContentView()->renderMarkdown());

    // Back from another mode the view is made afresh and reads the file again.
    in.mode = CodeDiffMode::diff;
    pane.setInputs(in);
    in.mode = CodeDiffMode::file;
    pane.setInputs(in);
    ASSERT_TRUE(waitForFile());
    EXPECT_EQ(pane.fileContentView()->fileContent(), u"# changed on disk\n"_s);
}

// Without a repository path there is nowhere to read from. Both loads must still come to an end,
// the text with a sentence in its only row and the image in the failed state, instead of loading
// forever.
TEST_F(CodeDiffPaneTest, WithoutARepositoryTheFileSaysSoAndTheImageFails)
{
    CodeDiffPane::Inputs in = inputs(fileAt(u"a.txt"_s), CodeDiffMode::file);
    in.repoPath.reset();
    pane.setInputs(in);
    ASSERT_TRUE(waitForFile());
    EXPECT_EQ(rowTexts(*pane.fileContentView()), QStringList{u"(no repo path)"_s});

    in = inputs(fileAt(u"a.png"_s, true), CodeDiffMode::file);
    in.repoPath.reset();
    pane.setInputs(in);
    ASSERT_TRUE(waitForImage());
    EXPECT_EQ(pane.imageView()->state(), ImageFileView::State::failed);
}

// A commit's whole file and image are that commit's version, not what the working tree holds now.
class CodeDiffPaneCommit : public CodeDiffPaneTest
{
protected:
    CodeDiffPaneCommit()
    {
        // The reader looks at entry when it is called, not when it is set, so filling in the path
        // on the next line is early enough. It has to be in place before any inputs with a
        // sourceCommit.
        pane.setBlobReader([this](const QString &object) { return git.readBlobData(entry, object); });
        entry.path = repo.path();
    }

    // Uses the whole-file mode, because there the text comes from a version of the file and not
    // from the hunks of the diff.
    CodeDiffPane::Inputs commitInputs(FileDiff file, const QString &commit)
    {
        CodeDiffPane::Inputs in = inputs(std::move(file), CodeDiffMode::file);
        in.sourceCommit = commit;
        return in;
    }

    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    RepoEntry entry;
};

TEST_F(CodeDiffPaneCommit, ShowsTheCommitsTextNotTheWorkingTrees)
{
    repo.write(u"f.txt"_s, "v1\n");
    const QString first = repo.commitAll(u"first"_s);
    // Left uncommitted, so the commit holds "v1" and the disk "v2", and the text shown tells which
    // one was read.
    repo.write(u"f.txt"_s, "v2\n");

    pane.setInputs(commitInputs(fileAt(u"f.txt"_s), first));
    ASSERT_TRUE(waitForFile());
    EXPECT_EQ(pane.fileContentView()->fileContent(), u"v1\n"_s);

    // The working tree's side of the same file reads the disk.
    pane.setInputs(inputs(fileAt(u"f.txt"_s), CodeDiffMode::file));
    ASSERT_TRUE(waitForFile());
    EXPECT_EQ(pane.fileContentView()->fileContent(), u"v2\n"_s);
}

TEST_F(CodeDiffPaneCommit, ADeletedFileShowsItsTextBeforeTheDeletion)
{
    repo.write(u"g.txt"_s, "gone\n");
    repo.write(u"keep.txt"_s, "k\n");
    repo.commitAll(u"first"_s);
    repo.remove(u"g.txt"_s);
    const QString deleting = repo.commitAll(u"delete g"_s);

    FileDiff deleted = fileAt(u"g.txt"_s);
    // An empty new path marks the deletion, while the old path still names the file. The deleting
    // commit no longer contains g.txt, so "gone" can only come from the version before it.
    deleted.newPath.clear();
    pane.setInputs(commitInputs(deleted, deleting));
    ASSERT_TRUE(waitForFile());
    EXPECT_EQ(pane.fileContentView()->fileContent(), u"gone\n"_s);
}

TEST_F(CodeDiffPaneCommit, ShowsTheCommitsImage)
{
    repo.write(u"logo.png"_s, png(640, 480));
    const QString first = repo.commitAll(u"logo"_s);
    // The sizes differ, so "640 x 480" proves that the image came from the commit and not from the
    // 10 x 10 file now on disk.
    repo.write(u"logo.png"_s, png(10, 10));

    pane.setInputs(commitInputs(fileAt(u"logo.png"_s, true), first));
    ASSERT_TRUE(waitForImage());
    EXPECT_EQ(pane.imageView()->dimensionsText(), u"640 x 480"_s);
}

// A failed blob read ends in one row that says so. The load finishes normally, and the row must
// not fall back to some other version of the file.
TEST_F(CodeDiffPaneCommit, APathTheCommitLacksIsUnreadable)
{
    repo.write(u"f.txt"_s, "v1\n");
    const QString first = repo.commitAll(u"first"_s);
    pane.setInputs(commitInputs(fileAt(u"other.txt"_s), first));
    ASSERT_TRUE(waitForFile());
    EXPECT_EQ(rowTexts(*pane.fileContentView()), QStringList{u"(binary or unreadable file)"_s});
}

// Renders the notices for the eye: a large file with a known line count, one beyond the display
// limit and a binary file. The files are not written to disk, since a notice needs only the
// inspection and the diff.
TEST_F(CodeDiffPaneTest, RendersTheNotices)
{
    pane.setInputs(inputs(fileAt(u"big.log"_s), CodeDiffMode::diff,
                          inspection(FileOpenPolicy::largeText, 48'200'000, 1'204'311)));
    saveLightAndDarkScreenshots(pane, u"code-diff-large-file"_s, QSize(520, 320));
    pane.setInputs(inputs(fileAt(u"huge.log"_s), CodeDiffMode::diff,
                          inspection(FileOpenPolicy::largeText, 202'000'000, std::nullopt)));
    saveLightAndDarkScreenshots(pane, u"code-diff-beyond-display-limit"_s, QSize(520, 320));
    pane.setInputs(inputs(fileAt(u"lib/x.bin"_s, true), CodeDiffMode::diff));
    saveLightAndDarkScreenshots(pane, u"code-diff-unsupported"_s, QSize(520, 320));
    EXPECT_EQ(pane.unsupportedNotice()->title(), u"Binary file"_s);
    EXPECT_EQ(pane.unsupportedNotice()->detail(), u"Its content is not text and cannot be displayed"_s);
    // A notice for a folder after a binary file takes back its own title.
    pane.setInputs(inputs(fileAt(u"sub"_s), CodeDiffMode::file, inspection(FileOpenPolicy::directory)));
    EXPECT_EQ(pane.unsupportedNotice()->title(), u"Preview not supported"_s);
}
