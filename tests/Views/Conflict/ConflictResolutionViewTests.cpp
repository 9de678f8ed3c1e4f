/*
 * Checks the merge editor dialog together with its view model, in two setups. One uses a fake git
 * service, whose calls can be held and then finished or failed by index, so that a test decides
 * when a load or save ends; the conflicted file is still a real one in a temporary folder. The
 * other makes real merges in a temporary repository and counts the writes. In both, opening the
 * view starts the load, and a test waits for its end before it acts, unless the loading state
 * itself is checked. Widgets are found by object name.
 */
#include "Views/Conflict/ConflictResolutionView.h"

#include "Models/GitServiceError.h"
#include "Models/OperationResults.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ConflictParser.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "Views/Conflict/MergeLineListModel.h"
#include "Views/Conflict/MergeLineListView.h"
#include "Views/Conflict/MergeLineRowLayout.h"
#include "Views/Conflict/MergeOutputPanel.h"
#include "Views/Conflict/MergePanelsView.h"
#include "Views/Conflict/MergeSidePanel.h"
#include "Views/DesignSystem/MiddleElidedLabel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Diff/PreviewNotice.h"
#include "support/FakeGitService.h"
#include "support/HeldGitPool.h"
#include "support/PixelProbe.h"
#include "support/Screenshots.h"
#include "support/TempRepo.h"
#include "support/TestThemeEngine.h"
#include "support/WaitForResult.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// The clean pieces "top" and "middle" are hunks too, so the two conflicts are hunks 1 and 3. Those
// are the numbers the tests pass to the model, while the view counts conflicts from 0 and its
// header from 1.
const QByteArray twoConflicts = "top\n"
                                "<<<<<<< HEAD\n"
                                "ours one\n"
                                "=======\n"
                                "theirs one\n"
                                ">>>>>>> topic\n"
                                "middle\n"
                                "<<<<<<< HEAD\n"
                                "ours two\n"
                                "=======\n"
                                "theirs two\n"
                                ">>>>>>> topic\n";

// Turns the event loop until the condition holds, since results of background work reach the view
// through that loop. After 10 seconds it gives up and returns false, so callers wrap it in
// ASSERT_TRUE.
bool eventually(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 10000);
}

class MergeEditorTest : public testing::Test
{
protected:
    MergeEditorTest()
    {
        // The keys are the hashes that openView puts in the conflict entry. A read of a hash that
        // is not in this map fails, which is how a test brings about a failed load.
        git->blobs = {{u"o"_s, u"ours"_s}, {u"t"_s, u"theirs"_s}, {u"b"_s, u"base"_s}};
        writeFile(twoConflicts);
    }

    // Replaces the conflicted file on disk, so it has to run before openView starts the load. The
    // QFile closes when it goes out of scope, which puts the bytes on disk before the return. The
    // function returns void because ASSERT_TRUE needs that.
    void writeFile(const QByteArray &bytes)
    {
        QFile file(folder.filePath(u"src/main.cpp"_s));
        // QFile does not create folders, so src has to exist before the file is opened for
        // writing.
        QDir().mkpath(folder.filePath(u"src"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Builds a new model and view over the fixture's folder and git service and returns while the
    // load is still under way. The reference is good until the view is reset or openView runs
    // again.
    ConflictResolutionView &openView(const QString &path = u"src/main.cpp"_s)
    {
        RepoEntry repo;
        repo.path = folder.path();
        ConflictEntry conflict;
        conflict.path = path;
        conflict.oursHash = u"o"_s;
        conflict.theirsHash = u"t"_s;
        conflict.baseHash = u"b"_s;
        model = std::make_shared<ConflictResolutionViewModel>(repo, conflict, git);
        view = std::make_unique<ConflictResolutionView>(model);
        WindowTheme::attach(view.get(), &theme.engine());
        // With this attribute the dialog counts as visible and is laid out, so isVisible and mouse
        // clicks work, but no window appears on the desktop.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        return *view;
    }

    // A failed load is no longer loading either, so the end of loading alone would not tell
    // success; hasLoaded has to hold as well.
    bool loaded() { return eventually([this] { return !model->isLoading() && model->hasLoaded(); }); }

    template <class T = QWidget>
    T *child(const QString &name) const
    {
        // ASSERT macros return without a value and cannot stand in a function with a result, so a
        // missing widget is reported by name with EXPECT and null goes back to the caller.
        T *found = view->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Names the page on top of the stack, which is how the tests tell the states apart: loading,
    // load-error, panels or raw-text, each after the prefix "merge-editor.".
    QString page() const { return child<QStackedWidget>(u"merge-editor.content"_s)->currentWidget()->objectName(); }
    bool saveEnabled() const { return child<TButton>(u"merge-editor.save"_s)->isEnabled(); }
    void click(const QString &name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }

    // Members are destroyed from the last to the first, so the view goes before its model, and
    // both go before the git service, the folder and the theme engine that the window is attached
    // to.
    TestThemeEngine theme;
    QTemporaryDir folder;
    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    std::shared_ptr<ConflictResolutionViewModel> model;
    std::unique_ptr<ConflictResolutionView> view;
};

} // namespace

TEST_F(MergeEditorTest, TheHeaderShowsANameWithALineBreakOnOneLine)
{
    // With the blob reads held the load cannot end, so the checks see the header as it is set from
    // the path alone.
    git->hold(u"readBlob"_s);
    ConflictResolutionView &editor = openView(u"src/two\nlines.cpp"_s);
    // The line break is shown as a backslash and an n, two characters on one line. The model below
    // keeps the real path, which still has to name the file for git.
    EXPECT_EQ(child<MiddleElidedLabel>(u"merge-editor.path"_s)->text(), u"src/two\\nlines.cpp"_s);
    EXPECT_EQ(editor.windowTitle(), u"src/two\\nlines.cpp"_s);
    EXPECT_EQ(model->conflict().path, u"src/two\nlines.cpp"_s);
}

TEST_F(MergeEditorTest, ShowsTheSpinnerWhileLoadingThenTheMergeView)
{
    git->hold(u"readBlob"_s);
    ConflictResolutionView &editor = openView();
    EXPECT_EQ(editor.objectName(), u"merge-editor"_s);
    EXPECT_TRUE(editor.isModal());
    EXPECT_GE(editor.minimumWidth(), 1000);
    EXPECT_GE(editor.minimumHeight(), 700);
    // One read for each of ours, theirs and base. They are already held when openView returns,
    // with no turn of the event loop in between.
    ASSERT_EQ(git->heldCount(u"readBlob"_s), 3);
    EXPECT_EQ(page(), u"merge-editor.loading"_s);
    EXPECT_FALSE(saveEnabled());
    EXPECT_FALSE(child(u"merge-editor.conflict-count"_s)->isVisible());

    for (int i = 0; i < 3; ++i)
        git->finish(u"readBlob"_s, i, u"blob"_s);
    ASSERT_TRUE(loaded());

    EXPECT_EQ(page(), u"merge-editor.panels"_s);
    EXPECT_EQ(editor.rawBuffer(), QString::fromUtf8(twoConflicts));
    EXPECT_TRUE(child(u"merge-editor.conflict-count"_s)->isVisible());
    EXPECT_EQ(child<QLabel>(u"merge-editor.conflict-count"_s)->text(), u"Conflict 1 of 2"_s);
    EXPECT_EQ(child<TButton>(u"merge-editor.toggle-raw-text"_s)->text(), u"Open in Text Editor"_s);
    EXPECT_TRUE(saveEnabled());
    // Finished calls stay in the held count, so 3 means that no further blob was asked for after
    // the first load.
    EXPECT_EQ(git->heldCount(u"readBlob"_s), 3);
}

TEST_F(MergeEditorTest, AFailedLoadShowsTheErrorAndRetryLoadsAgain)
{
    // Without the entry for "t" the read of their side fails, and its hash turns up in the error
    // text below.
    git->blobs.remove(u"t"_s);
    openView();
    ASSERT_TRUE(eventually([this] { return model->loadError().has_value(); }));
    EXPECT_EQ(page(), u"merge-editor.load-error"_s);
    EXPECT_EQ(child<QLabel>(u"merge-editor.load-error-text"_s)->text(), u"git cat-file blob failed: unknown hash: t"_s);
    // A read that failed may pass on another try.
    EXPECT_TRUE(model->canRetryLoad());
    EXPECT_TRUE(child(u"merge-editor.retry-load"_s)->isVisible());
    EXPECT_FALSE(saveEnabled());
    // The button that tries a save again follows the same condition as Save, even while its banner
    // has nothing to show.
    EXPECT_FALSE(child(u"merge-editor.retry-save"_s)->isEnabled());

    git->blobs.insert(u"t"_s, u"theirs"_s);
    click(u"merge-editor.retry-load"_s);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(page(), u"merge-editor.panels"_s);
    EXPECT_EQ(model->loadError(), std::nullopt);
    EXPECT_TRUE(saveEnabled());
    EXPECT_EQ(view->mode(), ConflictResolutionView::Mode::merge);
}

struct EnablingCase
{
    const char *name;
    // Runs after a successful load and changes the model or the view; the row's enabled value is
    // what both save buttons must show right afterwards.
    std::function<void(ConflictResolutionViewModel &, ConflictResolutionView &)> act;
    bool enabled;
};

// GoogleTest prints a parameter through this operator, so a failure names the row instead of
// dumping the bytes of the struct.
std::ostream &operator<<(std::ostream &os, const EnablingCase &c)
{
    return os << c.name;
}

class SaveEnabling : public MergeEditorTest, public testing::WithParamInterface<EnablingCase>
{
};

TEST_P(SaveEnabling, FollowsTheLoadTheDecisionsAndTheMode)
{
    openView();
    ASSERT_TRUE(loaded());

    // No event loop turns between this call and the checks, so the buttons have to follow within
    // the change itself. A queued update would come too late here.
    GetParam().act(*model, *view);

    EXPECT_EQ(saveEnabled(), GetParam().enabled);
    EXPECT_EQ(child(u"merge-editor.retry-save"_s)->isEnabled(), GetParam().enabled);
}

// A conflict with every line left out is still decided and can be saved, while an empty or absent
// decision blocks the save. In hand-edit mode the decisions do not count, because the typed buffer
// is what gets written. A file without conflict hunks has nothing to decide.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveEnabling,
    testing::Values(
        EnablingCase{"Loaded", [](auto &, auto &) {}, true},
        EnablingCase{"EveryLineLeftOut", [](auto &m, auto &) { m.clearSelection(1); m.clearSelection(3); }, true},
        EnablingCase{"AConflictWithoutDecision", [](auto &m, auto &) { m.setDecisions({{1, {}}}); }, false},
        EnablingCase{"WithoutDecisionInHandEditMode",
                     [](auto &m, auto &v) { m.setDecisions({}); v.toggleMode(); }, true},
        EnablingCase{"WhileSaving", [](auto &m, auto &) { m.setIsSaving(true); }, false},
        EnablingCase{"WhileLoading", [](auto &m, auto &) { m.setIsLoading(true); }, false},
        EnablingCase{"AfterAFailedLoad", [](auto &m, auto &) { m.setLoadError(u"failed"_s); }, false},
        EnablingCase{"NoConflictHunks",
                     [](auto &m, auto &) { m.setHunks({ConflictHunk{0, ConflictHunkKind::Clean{{u"x"_s}}}}); }, true}),
    [](const testing::TestParamInfo<EnablingCase> &info) { return std::string(info.param.name); });

TEST_F(MergeEditorTest, NothingCanBeSavedBeforeTheFirstLoad)
{
    git->hold(u"readBlob"_s);
    openView();
    // Called directly, since the disabled button would not let a click through; performSave has to
    // refuse by itself while nothing is loaded.
    view->performSave();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(git->heldCount(u"writeResolvedFile"_s), 0);
    EXPECT_TRUE(git->resolvedWrites.isEmpty());
    // The refused save must leave the running load alone: once its three reads are answered, it
    // completes as usual.
    for (int i = 0; i < 3; ++i)
        git->finish(u"readBlob"_s, i, u"blob"_s);
    ASSERT_TRUE(loaded());
}

TEST_F(MergeEditorTest, HandEditModeRefusesMarkersAndKeepsTheSheetOpen)
{
    openView();
    ASSERT_TRUE(loaded());
    click(u"merge-editor.toggle-raw-text"_s);
    EXPECT_EQ(view->mode(), ConflictResolutionView::Mode::rawText);
    EXPECT_EQ(page(), u"merge-editor.raw-text"_s);
    EXPECT_EQ(child<TButton>(u"merge-editor.toggle-raw-text"_s)->text(), u"Back to Merge View"_s);
    EXPECT_EQ(child<QPlainTextEdit>(u"merge-editor.raw-text-field"_s)->toPlainText(), QString::fromUtf8(twoConflicts));

    // Save is enabled in this mode, so the markers are found when saving and the refusal comes as
    // a banner. Mode, buffer and dialog stay as they were, so the user can go on editing.
    click(u"merge-editor.save"_s);

    ASSERT_TRUE(eventually([this] { return child(u"merge-editor.save-error"_s)->isVisible(); }));
    EXPECT_EQ(child<QLabel>(u"merge-editor.save-error-text"_s)->text(), u"Remove conflict markers before saving."_s);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->mode(), ConflictResolutionView::Mode::rawText);
    EXPECT_EQ(view->rawBuffer(), QString::fromUtf8(twoConflicts));
    EXPECT_TRUE(git->resolvedWrites.isEmpty());
}

TEST_F(MergeEditorTest, HandEditModeWritesTheBufferVerbatimAndCloses)
{
    openView();
    ASSERT_TRUE(loaded());
    view->toggleMode();
    auto *editor = child<QPlainTextEdit>(u"merge-editor.raw-text-field"_s);
    editor->clear();
    QTest::keyClicks(editor, u"top mine"_s);
    // Read back from the editor as the expected content: "top mine" without a line break at the
    // end, so the comparison also shows that the save adds none.
    const QString typed = editor->toPlainText();

    click(u"merge-editor.save"_s);

    ASSERT_TRUE(eventually([this] { return !view->isVisible(); }));
    EXPECT_EQ(git->resolvedWrites, (QList<MockGitService::ResolvedWrite>{{u"src/main.cpp"_s, typed}}));
    EXPECT_EQ(view->result(), QDialog::Accepted);
}

TEST_F(MergeEditorTest, BackToTheMergeViewReloadsAndDropsTypedText)
{
    openView();
    ASSERT_TRUE(loaded());
    // The index counts from 0, so 1 shows as "Conflict 2 of 2". It is moved off 0 here to make the
    // reset after the reload visible.
    view->setCurrentConflictIndex(1);
    EXPECT_EQ(child<QLabel>(u"merge-editor.conflict-count"_s)->text(), u"Conflict 2 of 2"_s);
    view->toggleMode();
    QTest::keyClicks(child<QPlainTextEdit>(u"merge-editor.raw-text-field"_s), u"typed"_s);
    // The generation goes up with a load, so comparing it with this value plus one shows that
    // leaving hand-edit mode loads exactly once.
    const qint64 generation = model->loadGeneration();

    click(u"merge-editor.toggle-raw-text"_s);

    // The way back goes through a reload, so the mode is waited for here, while the switch to hand
    // editing is checked right after the click in other tests.
    ASSERT_TRUE(eventually([this] { return view->mode() == ConflictResolutionView::Mode::merge; }));
    EXPECT_EQ(model->loadGeneration(), generation + 1);
    EXPECT_EQ(view->currentConflictIndex(), 0);
    EXPECT_EQ(child<QLabel>(u"merge-editor.conflict-count"_s)->text(), u"Conflict 1 of 2"_s);
    EXPECT_EQ(view->rawBuffer(), QString::fromUtf8(twoConflicts));
    EXPECT_EQ(page(), u"merge-editor.panels"_s);
}

TEST_F(MergeEditorTest, CancelClosesWithoutWritingAnything)
{
    openView();
    ASSERT_TRUE(loaded());
    // Makes a choice first, so that there is something a wrong save on closing could write.
    model->takeTheirsOnly(1);
    click(u"merge-editor.cancel"_s);
    EXPECT_FALSE(view->isVisible());
    // Accepted would tell the banner the file is resolved.
    EXPECT_EQ(view->result(), QDialog::Rejected);
    // Gives a write that might have been queued by the click the chance to run before the checks
    // that there was none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(git->resolvedWrites.isEmpty());
    EXPECT_EQ(git->heldCount(u"writeResolvedFile"_s), 0);
}

TEST_F(MergeEditorTest, AFailedSaveShowsTheBannerAndTrySaveAgainCloses)
{
    openView();
    ASSERT_TRUE(loaded());
    // Only hunk 3 is decided here; hunk 1 keeps its starting choice, ours. The composed file is
    // therefore "top", "ours one", "middle", "theirs two", as the second write below expects.
    model->takeTheirsOnly(3);
    git->hold(u"writeResolvedFile"_s);
    click(u"merge-editor.save"_s);
    ASSERT_EQ(git->heldCount(u"writeResolvedFile"_s), 1);
    // The held write keeps the save under way, and Save stays disabled for that time so that a
    // second click cannot start another one.
    EXPECT_FALSE(saveEnabled());
    git->fail(u"writeResolvedFile"_s, 0, GitServiceError::commandFailed(u"add"_s, u"fatal: disk full"_s));

    ASSERT_TRUE(eventually([this] { return child(u"merge-editor.save-error"_s)->isVisible(); }));
    EXPECT_EQ(child<QLabel>(u"merge-editor.save-error-text"_s)->text(), u"git add failed: fatal: disk full"_s);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->mode(), ConflictResolutionView::Mode::merge);
    // One flag for each line, ours first and then theirs: our single line is out and their single
    // line is in. The failed save must leave this choice alone, because the next try composes the
    // file from it.
    EXPECT_EQ(model->decisions().at(3), (LineSelection{{false}, {true}}));

    click(u"merge-editor.retry-save"_s);
    // The failed call still counts, so the second try is number 2 and has index 1.
    ASSERT_EQ(git->heldCount(u"writeResolvedFile"_s), 2);
    EXPECT_EQ(git->heldCall(u"writeResolvedFile"_s, 1).arguments,
              (QStringList{folder.path(), u"src/main.cpp"_s, u"top\nours one\nmiddle\ntheirs two\n"_s}));
    git->finish(u"writeResolvedFile"_s, 1);
    ASSERT_TRUE(eventually([this] { return !view->isVisible(); }));
}

TEST_F(MergeEditorTest, AFileWithoutConflictsIsSavedUnchanged)
{
    // Without markers the whole text is one clean piece: no conflict is counted, no decision is
    // needed, and the composed text equals the file.
    writeFile("already resolved\n");
    openView();
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(child(u"merge-editor.conflict-count"_s)->isVisible());
    EXPECT_TRUE(saveEnabled());

    click(u"merge-editor.save"_s);

    ASSERT_TRUE(eventually([this] { return !view->isVisible(); }));
    EXPECT_EQ(git->resolvedWrites,
              (QList<MockGitService::ResolvedWrite>{{u"src/main.cpp"_s, u"already resolved\n"_s}}));
}

TEST_F(MergeEditorTest, RendersTheHandEditModeWithASaveError)
{
    writeFile(twoConflicts + QByteArray("a/very/long/path/that/keeps/going/for/a/while\n"));
    openView();
    ASSERT_TRUE(loaded());
    view->toggleMode();
    // The buffer still has its markers, so this save is refused and puts the error banner into the
    // picture.
    view->performSave();
    ASSERT_TRUE(eventually([this] { return model->saveError().has_value(); }));
    saveLightAndDarkScreenshots(*view, u"merge-editor-hand-edit"_s, QSize(1000, 700));

    // Set straight on the model, which brings up the error page with a long message without
    // needing a load that fails.
    model->setLoadError(u"git cat-file blob failed: fatal: Not a valid object name 1234567"_s);
    saveLightAndDarkScreenshots(*view, u"merge-editor-load-error"_s, QSize(1000, 700));
}

TEST_F(MergeEditorTest, WhileTheFileIsReadTheSpinnerShowsAndCancelCloses)
{
    // The git pool is held, so the working-tree file waits to be read and cut.
    std::optional<HeldGitPool> pool(std::in_place);
    openView();
    // The fake service answers the blob reads at once, so these turns deliver their results; the
    // file read waiting in the held pool is what keeps the editor loading.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(page(), u"merge-editor.loading"_s);
    EXPECT_TRUE(model->isLoading());
    EXPECT_FALSE(saveEnabled());

    click(u"merge-editor.cancel"_s);
    EXPECT_FALSE(view->isVisible());
    view.reset();
    // The weak pointer shows whether the waiting read keeps the model alive: with the view and the
    // fixture's own pointer gone, it must have expired.
    std::weak_ptr<ConflictResolutionViewModel> gone = model;
    model.reset();
    EXPECT_TRUE(gone.expired());
    // Released only after view and model are gone, so the read now runs and its result arrives
    // with nobody left to take it. Releasing the pool earlier would not test that.
    pool.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(git->resolvedWrites.isEmpty());
}

TEST_F(MergeEditorTest, HandEditModeAsksBeforeItShowsALargeFile)
{
    // The preferences are shared by the whole process, so the limit of 1 MB has to be taken back
    // for later tests. The scope guard does that even when an ASSERT leaves the test early.
    Preferences::shared().setValue(u"largeFileSizeMB"_s, 1);
    const auto restore = qScopeGuard([] { Preferences::shared().remove(u"largeFileSizeMB"_s); });
    QByteArray large = twoConflicts;
    while (large.size() <= 1'000'000)
        large += "    total += values[i] * factor; // running sum\n";
    writeFile(large);
    const QString text = QString::fromUtf8(large);
    openView();
    ASSERT_TRUE(loaded());
    // The merge view shows it at once: its lists lay out only the rows in sight.
    EXPECT_EQ(page(), u"merge-editor.panels"_s);
    auto *editor = child<QPlainTextEdit>(u"merge-editor.raw-text-field"_s);
    EXPECT_TRUE(editor->document()->isEmpty());

    view->toggleMode();
    auto *notice = child<PreviewNotice>(u"merge-editor.large-file"_s);
    EXPECT_EQ(page(), u"merge-editor.raw-text"_s);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(editor->document()->isEmpty());
    EXPECT_EQ(notice->title(), u"File too large to display"_s);
    // The count is the line breaks plus one, since the text after the last break is a line too,
    // even when empty: 12 + 20,831 breaks make 20,844 lines. The size is formatted by the locale,
    // with one decimal.
    EXPECT_EQ(notice->detail(), QLocale().formattedDataSize(large.size(), 1, QLocale::DataSizeSIFormat)
                                    + u" \u2014 "_s + QString::number(large.count('\n') + 1) + u" lines"_s);
    EXPECT_EQ(notice->button()->text(), u"Show Anyway"_s);
    EXPECT_TRUE(notice->button()->isVisible());
    // The buffer already holds the whole text while the editor's document is empty, so what is
    // saved does not depend on what is shown.
    EXPECT_EQ(view->rawBuffer(), text);
    saveLightAndDarkScreenshots(*view, u"merge-editor-large-file"_s, QSize(1000, 700));

    // Saving what was not shown is the file with its markers: refused, as for any file.
    click(u"merge-editor.save"_s);
    ASSERT_TRUE(eventually([this] { return model->saveError().has_value(); }));
    EXPECT_EQ(model->saveError(), u"Remove conflict markers before saving."_s);
    EXPECT_TRUE(git->resolvedWrites.isEmpty());

    click(u"merge-editor.show-large-file"_s);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(editor->toPlainText(), text);
    EXPECT_EQ(view->rawBuffer(), text);

    // Back in the merge view the editor lets go of the text, and the next visit asks again.
    view->toggleMode();
    ASSERT_TRUE(eventually([this] { return view->mode() == ConflictResolutionView::Mode::merge; }));
    EXPECT_TRUE(editor->document()->isEmpty());
    EXPECT_EQ(view->rawBuffer(), text);
    view->toggleMode();
    EXPECT_TRUE(notice->isVisible());
}

// --- Real git

namespace {

// Passes calls on to the real service and counts text writes at both ways in. The count goes up
// before the call, so a write that then fails is counted too. One save must count once: if the
// base class's saveLoadedConflict came back through the override of writeResolvedFile, it would
// count twice.
class CountingGitService : public NativeGitService
{
public:
    using NativeGitService::NativeGitService;
    QFuture<void> writeResolvedFile(const RepoEntry &repo, const QString &path, const QString &content) override
    {
        ++writes;
        return NativeGitService::writeResolvedFile(repo, path, content);
    }
    // The editor's save writes a text resolution itself, once it has checked what it loaded.
    QFuture<ConflictSaveOutcome> saveLoadedConflict(const RepoEntry &repo, const QString &path,
                                                    const LoadedConflict &loaded,
                                                    const ConflictResolution &resolution) override
    {
        // A resolution that takes a whole side is no text write and is left out of the count.
        if (resolution.side == ConflictResolution::Side::none)
            ++writes;
        return NativeGitService::saveLoadedConflict(repo, path, loaded, resolution);
    }
    std::atomic<int> writes = 0;
};

class MergeEditorWithGit : public testing::Test
{
protected:
    // Commits the base, makes the two sides with `ours` and `theirs`, merges "other" and returns
    // the conflicts by path.
    QHash<QString, ConflictEntry> merge(const std::function<void()> &ours, const std::function<void()> &theirs)
    {
        // The caller has written the base files by now. The branch is made before ours() runs, so
        // both sides start from the same commit, and the later checkout puts the base files back
        // before theirs() changes them.
        repo.commitAll(u"base"_s);
        repo.branch(u"other"_s);
        ours();
        repo.commitAll(u"ours"_s);
        repo.checkout(u"other"_s);
        theirs();
        repo.commitAll(u"theirs"_s);
        repo.checkout(u"main"_s);
        const MergeResult result = waitForResult(git->merge(repo.entry(), u"other"_s));
        QHash<QString, ConflictEntry> byPath;
        // Other outcomes of the merge give a null pointer here and an empty hash, so a test that
        // needs a conflict checks for its path.
        if (const auto *conflict = std::get_if<MergeResult::Conflict>(&result.base())) {
            for (const ConflictEntry &entry : conflict->files)
                byPath.insert(entry.path, entry);
        }
        return byPath;
    }

    std::unique_ptr<ConflictResolutionView> open(const ConflictEntry &entry)
    {
        // The model stays in the fixture while the view goes to the caller. A view held in the
        // test body is destroyed before the fixture, and so before its model, repository and
        // theme.
        model = std::make_shared<ConflictResolutionViewModel>(repo.entry(), entry, git);
        auto view = std::make_unique<ConflictResolutionView>(model);
        WindowTheme::attach(view.get(), &theme.engine());
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        return view;
    }

    // Lists the index entries that are still in conflict, with their stages. It is empty once
    // everything is resolved, and the same text before and after shows that the index was not
    // touched.
    QString unmerged() const { return repo.git({u"ls-files"_s, u"-u"_s}); }

    TestThemeEngine theme;
    TempRepo repo;
    std::shared_ptr<CountingGitService> git = std::make_shared<CountingGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    std::shared_ptr<ConflictResolutionViewModel> model;
};

// One refusal for several kinds of conflict: symbolic links, files deleted on both sides, binary
// files and text that is not UTF-8.
const QString notText =
    u"This conflict cannot be resolved as text. Use Accept Ours or Accept Theirs in the changes list."_s;

} // namespace

TEST_F(MergeEditorWithGit, ASymbolicLinkConflictIsNeverEditedAsText)
{
    repo.write(u"target-a"_s, "a\n");
    repo.write(u"target-b"_s, "b\n");
    QFile::link(u"target-a"_s, repo.filePath(u"link"_s));
    const auto conflicts = merge(
        [&] {
            // QFile::link does not replace an existing file, so the old link has to go first.
            repo.remove(u"link"_s);
            QFile::link(u"target-b"_s, repo.filePath(u"link"_s));
        },
        [&] {
            repo.remove(u"link"_s);
            QFile::link(u"missing"_s, repo.filePath(u"link"_s));
        });
    ASSERT_TRUE(conflicts.contains(u"link"_s));
    const QString before = unmerged();

    auto view = open(conflicts.value(u"link"_s));
    // Checked without a wait, unlike the binary files further down: the refusal is there as soon
    // as the view is open, and no load was started for it.
    ASSERT_EQ(model->loadError(), notText);
    EXPECT_EQ(view->findChild<QLabel *>(u"merge-editor.load-error-text"_s)->text(), notText);
    EXPECT_FALSE(view->findChild<TButton *>(u"merge-editor.retry-load"_s)->isVisibleTo(view.get()));
    EXPECT_FALSE(view->findChild<TButton *>(u"merge-editor.save"_s)->isEnabled());
    // These calls go past the disabled or hidden buttons, so each method has to refuse by itself.
    // The generation still being 0 below shows that none of them began a load.
    view->toggleMode();
    view->performSave();
    view->retryLoad();
    QCoreApplication::processEvents();

    EXPECT_EQ(git->writes, 0);
    EXPECT_EQ(model->loadGeneration(), 0);
    // The merge leaves our link in the working tree. Text written through it would land in
    // target-b, so both the link and the content of its target are checked.
    EXPECT_EQ(QFileInfo(repo.filePath(u"link"_s)).symLinkTarget(), repo.filePath(u"target-b"_s));
    EXPECT_EQ(repo.read(u"target-b"_s), "b\n");
    EXPECT_EQ(unmerged(), before);
}

TEST_F(MergeEditorWithGit, ABothDeletedConflictHasNoFileToEdit)
{
    repo.write(u"a"_s, "one\ntwo\nthree\n");
    // The same file renamed to b on one side and to c on the other leaves the old name a in
    // conflict as deleted by both, with no file in the working tree.
    const auto conflicts = merge([&] { repo.git({u"mv"_s, u"a"_s, u"b"_s}); },
                                 [&] { repo.git({u"mv"_s, u"a"_s, u"c"_s}); });
    ASSERT_TRUE(conflicts.contains(u"a"_s)) << conflicts.keys().join(u' ').toStdString();

    auto view = open(conflicts.value(u"a"_s));
    view->performSave();

    EXPECT_EQ(model->loadError(), notText);
    EXPECT_EQ(git->writes, 0);
    // A save that got through would have created the file again under its old name.
    EXPECT_FALSE(QFileInfo::exists(repo.filePath(u"a"_s)));
}

TEST_F(MergeEditorWithGit, AHandEditedFileIsWrittenAndStaged)
{
    repo.write(u"f"_s, "base\n");
    const auto conflicts = merge([&] { repo.write(u"f"_s, "ours\n"); }, [&] { repo.write(u"f"_s, "theirs\n"); });
    auto view = open(conflicts.value(u"f"_s));
    ASSERT_TRUE(eventually([this] { return model->hasLoaded() && !model->isLoading(); }));
    view->toggleMode();
    view->setRawBuffer(u"resolved by hand\n"_s);

    view->performSave();

    ASSERT_TRUE(eventually([&] { return !view->isVisible(); }));
    EXPECT_EQ(repo.read(u"f"_s), "resolved by hand\n");
    // An empty list means that the conflict stages are gone, and the staged diff names f because
    // its content now differs from our commit. Writing the file without staging it would fail
    // here.
    EXPECT_EQ(unmerged(), QString());
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}), u"f\n"_s);
    EXPECT_EQ(git->writes, 1);
}


namespace {

// Rows of the output list whose number column holds no number, among the rows wholly in view.
QList<int> rowsWithoutNumber(MergeLineListView &list, int rowHeight)
{
    // The grab paints the list as it stands now, without waiting for a queued repaint, so it shows
    // whether the rows are right at this moment.
    const QImage image = list.viewport()->grab().toImage();
    const int offset = list.verticalScrollBar()->value();
    QList<int> blank;
    // Starts at the row cut by the top edge and steps down in whole rows. With rows of 20 pixels
    // and an offset of 50, y starts at -10 and is skipped; the next y, 10, is row (50 + 10) / 20 =
    // 3. A row cut at the bottom ends the loop.
    for (int y = -(offset % rowHeight); y + rowHeight <= image.height(); y += rowHeight) {
        if (y < 0)
            continue;
        const QRect number = MergeLineRowLayout::of(QRect(0, y, image.width(), rowHeight)).number;
        // One entry for each pixel column of the number's rectangle; if none has ink, no number
        // was painted in that row.
        const std::vector<bool> ink = PixelProbe::inkColumns(image, number);
        if (std::find(ink.begin(), ink.end(), true) == ink.end())
            blank.append((offset + y) / rowHeight);
    }
    return blank;
}

} // namespace

// Every choice, move and toggle shows in the output at once: its scroll bar spans the composed
// lines and every row in view carries its number, with no turn of the event loop in between, and
// the number column is painted again.
TEST_F(MergeEditorWithGit, TheOutputFollowsEveryChangeAtOnce)
{
    // Builds 80 lines, of which 5 and 60 are given by the caller. They lie far enough apart to
    // become two conflicts, and their side has one line more in each, so a choice also changes the
    // number of rows.
    const auto text = [](const QByteArray &five, const QByteArray &sixty) {
        QByteArray lines;
        for (int i = 0; i < 80; ++i) {
            const QByteArray line = "value_" + QByteArray::number(i) + " = " + QByteArray::number(i) + "\n";
            lines += i == 5 ? five : i == 60 ? sixty : line;
        }
        return lines;
    };
    repo.write(u"f.py"_s, text("value_5 = 5\n", "value_60 = 60\n"));
    const auto conflicts = merge([&] { repo.write(u"f.py"_s, text("value_5 = 50\n", "value_60 = 600\n")); },
                                 [&] {
                                     repo.write(u"f.py"_s, text("value_5 = 500\nextra_5 = 1\n",
                                                                "value_60 = 6000\nextra_60 = 2\n"));
                                 });
    auto view = open(conflicts.value(u"f.py"_s));
    view->resize(1000, 700);
    ASSERT_TRUE(eventually([this] { return model->hasLoaded() && !model->isLoading(); }));
    // Without an animation the lists are at their final position when a click returns, which the
    // checks straight after each step depend on.
    view->mergePanels()->setScrollDuration(0);
    QCoreApplication::processEvents();
    MergeLineListView &output = *view->mergePanels()->outputPanel()->list();
    QScrollBar &bar = *output.verticalScrollBar();
    const int rowHeight = output.sizeHintForRow(0);
    // The checks below divide by the row height.
    ASSERT_GT(rowHeight, 0);

    QRegion painted;
    struct PaintRecorder : QObject
    {
        // Adds up the painted regions of the output's viewport. It returns false so that the list
        // still gets the event and paints, and it holds a reference, so the region is declared
        // before it.
        explicit PaintRecorder(QRegion &region) : region(region) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
        QRegion &region;
    } recorder(painted);
    output.viewport()->installEventFilter(&recorder);

    const auto press = [&view](const QString &name) {
        // The name is captured by copy, because the parameter is gone by the time the step runs.
        return [&view, name] { QTest::mouseClick(view->findChild<QWidget *>(name), Qt::LeftButton); };
    };
    // A click on the first box of their side of the current conflict.
    const auto toggle = [&] {
        MergeLineListView &theirs = *view->mergePanels()->theirsPanel()->list();
        const QModelIndex first = theirs.model()->index(theirs.firstVisibleRow(), 0);
        // A row without a box would give no valid value here, and the click below would then have
        // nothing to toggle.
        ASSERT_TRUE(first.data(MergeLineListModel::IsOnRole).isValid());
        QTest::mouseClick(theirs.viewport(), Qt::LeftButton, {},
                          MergeLineRowLayout::of(theirs.visualRect(first)).checkbox.center());
    };
    struct Step
    {
        const char *name;
        std::function<void()> act;
        // The composed text changes.
        bool changesOutput;
    };
    // The order matters, as each step starts from what the last one left. "Both" has to come
    // before "A only" on the first conflict: that conflict starts with ours chosen, so without it
    // "A only" would change nothing.
    for (const Step &step : {Step{"Both", press(u"merge-editor.preset.both"_s), true},
                             Step{"Next", press(u"merge-editor.next"_s), false},
                             Step{"B only", press(u"merge-editor.preset.theirs-only"_s), true},
                             Step{"a box of theirs", toggle, true},
                             Step{"Prev", press(u"merge-editor.prev"_s), false},
                             Step{"A only", press(u"merge-editor.preset.ours-only"_s), true}}) {
        SCOPED_TRACE(step.name);
        // From the end of the output, where a change of its length shows most.
        bar.setValue(bar.maximum());
        // Delivers the paints that the scrolling left pending, so that the region cleared below
        // collects just those caused by the step.
        QCoreApplication::processEvents();
        const QString before = ConflictParser::compose(model->hunks(), model->decisions());
        painted = QRegion();

        step.act();
        ASSERT_EQ(ConflictParser::compose(model->hunks(), model->decisions()) != before, step.changesOutput);
        const int rows = output.model()->rowCount();
        // The bar counts pixels: with 82 rows of 20 pixels in a viewport 400 high, the maximum is
        // 1640 - 400 = 1240. An old row count would leave the end out of reach or blank space
        // below it.
        EXPECT_EQ(bar.maximum(), rows * rowHeight - output.viewport()->height()) << "rows " << rows;
        EXPECT_GE(bar.value(), 0);
        EXPECT_LE(bar.value(), bar.maximum());
        EXPECT_EQ(output.indexAt(QPoint(1, 0)).row(), bar.value() / rowHeight) << "the row at the top";
        EXPECT_EQ(rowsWithoutNumber(output, rowHeight), QList<int>());

        // The repaint itself may wait for the event loop; the checks above had to hold without it.
        QCoreApplication::processEvents();
        if (step.changesOutput) {
            // Covers all that lies left of the text. Taking the painted region away must leave
            // nothing, so a repaint of just some rows is not enough.
            const QRect gutter(0, 0, MergeLineRowLayout::of(output.viewport()->rect()).text.left(),
                               output.viewport()->height());
            EXPECT_TRUE((QRegion(gutter) - painted).isEmpty()) << "the number column is painted again";
        }
    }

    // A picture to look at: the end of the output after the choices, every row numbered.
    bar.setValue(bar.maximum());
    saveLightAndDarkScreenshots(*view, u"merge-editor-output-after-choices"_s, QSize(1000, 700));
    EXPECT_EQ(bar.value(), bar.maximum());
    // The last row is the empty one after the final line break, so the last line of text is the
    // row before it.
    EXPECT_EQ(output.model()->index(output.model()->rowCount() - 2, 0).data().toString(), u"value_79 = 79"_s);
    EXPECT_EQ(rowsWithoutNumber(output, rowHeight), QList<int>());
}

namespace {

struct AddedOnOneSideCase
{
    const char *name;
    // Our branch adds the file inside the folder their branch renames (AU), instead of theirs
    // adding it to the folder ours renames (UA).
    bool weAdd;
    ConflictType type;
    // The panel of the side that never had the file, and what it says.
    QString emptySide;
    // The full text of the note, which names the side that does have the file.
    QString note;
};

void PrintTo(const AddedOnOneSideCase &row, std::ostream *os)
{
    *os << row.name;
}

class MergeEditorAddedOnOneSide : public MergeEditorWithGit, public testing::WithParamInterface<AddedOnOneSideCase>
{
};

} // namespace

// git lands a file that one side added to a folder the other side renamed in the renamed folder,
// unmerged, with only the adding side's stage. The other side never had it: it did not delete it.
TEST_P(MergeEditorAddedOnOneSide, TheSideThatNeverHadTheFileSaysWhoHasIt)
{
    const AddedOnOneSideCase &row = GetParam();
    // Set in the repository so that the outcome does not hang on the machine's git configuration:
    // a file caught up in a folder rename is moved and reported as a conflict.
    repo.git({u"config"_s, u"merge.directoryRenames"_s, u"conflict"_s});
    repo.write(u"d/x.txt"_s, "x\n");
    repo.write(u"d/y.txt"_s, "y\n");
    const auto rename = [&] { repo.git({u"mv"_s, u"d"_s, u"e"_s}); };
    const auto add = [&] { repo.write(u"d/new.txt"_s, "new line\n"); };
    // The first argument is run on our branch and the second on theirs, so swapping them turns AU
    // into UA.
    const auto conflicts = row.weAdd ? merge(add, rename) : merge(rename, add);
    ASSERT_TRUE(conflicts.contains(u"e/new.txt"_s)) << conflicts.keys().join(u' ').toStdString();
    const ConflictEntry entry = conflicts.value(u"e/new.txt"_s);
    ASSERT_EQ(entry.conflictType, row.type);
    // In this format an unmerged line starts with "u" and then the two-letter state, so field 1
    // after the split is the state that the enum's raw value has to match.
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain=v2"_s, u"--"_s, u"e/new.txt"_s}).split(u' ').value(1),
              rawValue(row.type));

    auto view = open(entry);
    view->resize(1000, 700);
    ASSERT_TRUE(eventually([this] { return model->hasLoaded() && !model->isLoading(); }));
    const QString fullSide = row.emptySide == u"ours"_s ? u"theirs"_s : u"ours"_s;
    auto *note = view->findChild<QLabel *>(u"merge-editor."_s + row.emptySide + u"-no-file"_s);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), row.note);
    // The note belongs to the empty side alone, so the same name for the side that has the file
    // must find nothing.
    EXPECT_EQ(view->findChild<QLabel *>(u"merge-editor."_s + fullSide + u"-no-file"_s), nullptr);
    for (QLabel *label : view->findChildren<QLabel *>())
        EXPECT_NE(label->text(), u"Deleted on this side"_s);
    // The side that added it shows its lines.
    auto *lines = view->findChild<MergeLineListView *>(u"merge-editor."_s + fullSide + u"-list"_s);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->model()->index(0, 0).data().toString(), u"new line"_s);
    saveLightAndDarkScreenshots(*view, u"merge-editor-added-"_s + (row.weAdd ? u"by-us"_s : u"by-them"_s),
                                QSize(1000, 700));
    // Checked again because the screenshots use both themes and a size of their own, and the note
    // has to come through that unchanged.
    EXPECT_EQ(note->text(), row.note);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, MergeEditorAddedOnOneSide,
    testing::Values(AddedOnOneSideCase{"AddedByUs", true, ConflictType::addedByUs, u"theirs"_s,
                                       u"Only our side has this file"_s},
                    AddedOnOneSideCase{"AddedByThem", false, ConflictType::addedByThem, u"ours"_s,
                                       u"Only their side has this file"_s}),
    [](const testing::TestParamInfo<AddedOnOneSideCase> &info) { return std::string(info.param.name); });

// A binary file stays binary and text that is not UTF-8 stays so: the refusal offers no Retry,
// which could only fail the same way.
TEST_F(MergeEditorWithGit, AConflictThatIsNotTextOffersNoRetry)
{
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end: two bytes and "base" make 6, with "theirs" 8.
    repo.write(u"b.dat"_s, QByteArray("\0\1base", 6));
    // The byte E9 followed by a space is not valid UTF-8, so this file has no zero byte and is
    // refused for its encoding.
    repo.write(u"l.txt"_s, "caf\xe9 base\n");
    const auto conflicts = merge(
        [&] {
            repo.write(u"b.dat"_s, QByteArray("\0\1ours", 6));
            repo.write(u"l.txt"_s, "caf\xe9 ours\n");
        },
        [&] {
            repo.write(u"b.dat"_s, QByteArray("\0\1theirs", 8));
            repo.write(u"l.txt"_s, "caf\xe9 theirs\n");
        });
    ASSERT_EQ(conflicts.size(), 2);
    for (const QString &path : {u"b.dat"_s, u"l.txt"_s}) {
        SCOPED_TRACE(path.toStdString());
        auto view = open(conflicts.value(path));
        view->resize(1000, 700);
        // Here the content has to be read before it can be refused, so the error is waited for.
        ASSERT_TRUE(eventually([this] { return !model->isLoading() && model->loadError(); }));
        EXPECT_EQ(view->findChild<QLabel *>(u"merge-editor.load-error-text"_s)->text(), notText);
        EXPECT_FALSE(model->canRetryLoad());
        EXPECT_FALSE(view->findChild<TButton *>(u"merge-editor.retry-load"_s)->isVisibleTo(view.get()));
        if (path == u"b.dat"_s)
            saveLightAndDarkScreenshots(*view, u"merge-editor-not-text"_s, QSize(1000, 700));
        EXPECT_FALSE(view->findChild<TButton *>(u"merge-editor.retry-load"_s)->isVisibleTo(view.get()));
    }
}

// A conflicted file deleted from the working tree can be put back: the editor says it is missing,
// offers Retry, and Retry loads it once git has written it again.
TEST_F(MergeEditorWithGit, AMissingFileSaysSoAndRetryLoadsItOnceRestored)
{
    repo.write(u"a.txt"_s, "one\ntwo\n");
    const auto conflicts = merge([&] { repo.write(u"a.txt"_s, "one\nours\n"); },
                                 [&] { repo.write(u"a.txt"_s, "one\ntheirs\n"); });
    ASSERT_TRUE(conflicts.contains(u"a.txt"_s));
    // Deleted after the merge, so the index still holds the conflict while the working tree has no
    // file for it.
    repo.remove(u"a.txt"_s);

    auto view = open(conflicts.value(u"a.txt"_s));
    view->resize(1000, 700);
    ASSERT_TRUE(eventually([this] { return !model->isLoading() && model->loadError(); }));
    const QString missing = u"This file is missing from the working tree."_s;
    EXPECT_EQ(view->findChild<QLabel *>(u"merge-editor.load-error-text"_s)->text(), missing);
    EXPECT_TRUE(model->canRetryLoad());
    auto *retry = view->findChild<TButton *>(u"merge-editor.retry-load"_s);
    EXPECT_TRUE(retry->isVisibleTo(view.get()));
    EXPECT_FALSE(view->findChild<TButton *>(u"merge-editor.save"_s)->isEnabled());
    saveLightAndDarkScreenshots(*view, u"merge-editor-missing-file"_s, QSize(1000, 700));
    EXPECT_EQ(view->findChild<QLabel *>(u"merge-editor.load-error-text"_s)->text(), missing);

    // Still missing: the same words, Retry still there.
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(eventually([this] { return !model->isLoading() && model->loadError(); }));
    EXPECT_EQ(model->loadError(), missing);
    EXPECT_TRUE(retry->isVisibleTo(view.get()));

    // Git writes the file again with its conflict markers from the stages in the index, which the
    // deletion did not touch.
    repo.git({u"checkout"_s, u"--conflict=merge"_s, u"--"_s, u"a.txt"_s});
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(eventually([this] { return model->hasLoaded() && !model->isLoading(); }));
    EXPECT_EQ(model->loadError(), std::nullopt);
    EXPECT_EQ(model->conflictHunkIDs().size(), 1);
    // Neither the failed loads nor the retries may write anything; the file came back through git
    // alone.
    EXPECT_EQ(git->writes, 0);
}
