/*
 * Drives the rebase calls of NativeGitService against real repositories and reads the outcome back
 * with plain git commands. RebaseWithGit starts every test from the four commits of History;
 * planOf reads the service's own listing and sets the actions, and the plan then goes to
 * interactiveRebase, whose result is a success or a stop that rebaseContinue or rebaseSkip carries
 * on from. SeriesRebaseWithGit adds five commits with telling messages and builds its plans from
 * short text lines. A refusal by git arrives as a GitServiceError thrown from the future.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/RebaseAction.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/TemporaryFolderOverride.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <cctype>

using namespace Qt::StringLiterals;

namespace {

// c1 (a.txt "1"), c2 (a.txt "2"), c3 (a.txt "3"), c4 (b.txt) on main. No editor can start:
// core.editor is "false".
struct History
{
    // c2 and c3 change the same line of a.txt, so c3 applies only on top of c2, while c4 adds a
    // file of its own and applies anywhere. Tests get a conflict by dropping c2.
    explicit History(const TempRepo &repo)
    {
        repo.git({u"config"_s, u"core.editor"_s, u"false"_s});
        repo.write(u"a.txt"_s, "1\n");
        c1 = repo.commitAll(u"c1"_s);
        repo.write(u"a.txt"_s, "2\n");
        c2 = repo.commitAll(u"c2"_s);
        repo.write(u"a.txt"_s, "3\n");
        c3 = repo.commitAll(u"c3"_s);
        repo.write(u"b.txt"_s, "4\n");
        c4 = repo.commitAll(u"c4"_s);
    }

    QString c1, c2, c3, c4;
};

class RebaseWithGit : public testing::Test
{
protected:
    // The listing of the last three commits, with the actions given in order.
    RebasePlan planOf(const TempRepo &on, std::initializer_list<RebaseAction> actions)
    {
        // In a fresh History the three commits are c2, c3 and c4, so entries[1] is c3. A test that
        // commits more first shifts this: with two more commits the entries are c4 and the two new
        // ones.
        RebasePlan plan{u"HEAD~3"_s, git.rebaseTodoList(on.entry(), u"HEAD~3"_s).result()};
        // A count that differs is reported but does not end the test, since an ASSERT cannot stand
        // in a function that returns a value; the bound in the loop keeps a short listing from
        // being overrun.
        EXPECT_EQ(plan.entries.size(), qsizetype(actions.size()));
        qsizetype i = 0;
        for (const RebaseAction action : actions)
            if (i < plan.entries.size())
                plan.entries[i++].action = action;
        return plan;
    }

    QStringList subjects(const TempRepo &on) const
    {
        return on.git({u"log"_s, u"--reverse"_s, u"--format=%s"_s}).split(u'\n', Qt::SkipEmptyParts);
    }

    bool rebaseInProgress(const TempRepo &on) const
    {
        // Looks for the state folder of git's merge backend in the main tree's .git. It stays
        // there for as long as the rebase is stopped and goes when the rebase ends or is aborted.
        return QFileInfo::exists(on.filePath(u".git/rebase-merge"_s));
    }

    // The full hash of a commit git named in a stop, perhaps abbreviated.
    QString fullHash(const TempRepo &on, const QString &name) const
    {
        return on.git({u"rev-parse"_s, u"--verify"_s, name + u"^{commit}"_s}).trimmed();
    }

    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    TempRepo repo;
    // Declared after repo, because its constructor commits into that repository.
    History history{repo};
};

// The plan rewords c3 and picks c2 and c4, so the new message ends up at HEAD~1. Both the
// temporary folder and the repository path hold an apostrophe, which would end a single-quoted
// shell word if it were put there as it is.
TEST_F(RebaseWithGit, RewordFromAFolderWithAnApostropheLeavesNothingBehind)
{
    QTemporaryDir outer;
    const QString folder = outer.filePath(u"it's here"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Declared after outer and before quoted, so the repository goes first, then the override, and
    // the folder itself last.
    TemporaryFolderOverride tmp(folder);
    // Made under the new temporary folder, so the git directory has the apostrophe too.
    TempRepo quoted;
    History h(quoted);
    RebasePlan plan = planOf(quoted, {RebaseAction::pick, RebaseAction::reword, RebaseAction::pick});
    plan.entries[1].rewordMessage = u"it's done"_s;

    const InteractiveRebaseResult result = git.interactiveRebase(quoted.entry(), plan).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(result)) << result.description().toStdString();
    EXPECT_EQ(subjects(quoted), (QStringList{u"c1"_s, u"c2"_s, u"it's done"_s, u"c4"_s}));
    // One line end belongs to the stored message, the other is added by git log.
    EXPECT_EQ(quoted.git({u"log"_s, u"-n"_s, u"1"_s, u"--format=%B"_s, u"HEAD~1"_s}), u"it's done\n\n"_s);
    EXPECT_FALSE(rebaseInProgress(quoted));
    // The repository is the one entry the folder may still hold. Hidden entries are listed too, so
    // a leftover dot file shows; the fixture's own repo was made before the override and lies
    // elsewhere.
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QFileInfo(quoted.path()).fileName()});
}

TEST_F(RebaseWithGit, AnEditStepStopsAndContinueFinishes)
{
    const RebasePlan plan = planOf(repo, {RebaseAction::pick, RebaseAction::edit, RebaseAction::pick});

    const InteractiveRebaseResult stopped = git.interactiveRebase(repo.entry(), plan).result();

    const auto *edit = std::get_if<InteractiveRebaseResult::EditStop>(&stopped);
    ASSERT_NE(edit, nullptr) << stopped.description().toStdString();
    EXPECT_EQ(fullHash(repo, edit->hash), history.c3);
    EXPECT_EQ(edit->currentStep, 2);
    EXPECT_EQ(edit->totalSteps, 3);
    EXPECT_TRUE(rebaseInProgress(repo));

    const InteractiveRebaseResult continued = git.rebaseContinue(repo.entry()).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(continued))
        << continued.description().toStdString();
    EXPECT_FALSE(rebaseInProgress(repo));
    // The hash itself is unchanged: nothing was amended at the stop, so git can fast-forward over
    // c3 and c4 rather than write new commits.
    EXPECT_EQ(repo.head(), history.c4);
}

TEST_F(RebaseWithGit, ASquashKeepsTheCombinedMessageWithoutAnEditor)
{
    const RebasePlan plan = planOf(repo, {RebaseAction::pick, RebaseAction::squash, RebaseAction::pick});

    const InteractiveRebaseResult result = git.interactiveRebase(repo.entry(), plan).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(result)) << result.description().toStdString();
    EXPECT_EQ(subjects(repo), (QStringList{u"c1"_s, u"c2"_s, u"c4"_s}));
    // c3 is folded into c2, so the pair sits at HEAD~1 under c4. git joins the two messages with a
    // blank line, and the notes it puts around them are gone.
    EXPECT_EQ(repo.git({u"log"_s, u"-n"_s, u"1"_s, u"--format=%B"_s, u"HEAD~1"_s}).trimmed(), u"c2\n\nc3"_s);
    EXPECT_FALSE(rebaseInProgress(repo));
}

TEST_F(RebaseWithGit, AConflictStopsWithItsPositionAndSkipFinishes)
{
    // Without c2, c3's change of a.txt no longer applies.
    const RebasePlan plan = planOf(repo, {RebaseAction::drop, RebaseAction::pick, RebaseAction::pick});

    const InteractiveRebaseResult stopped = git.interactiveRebase(repo.entry(), plan).result();

    const auto *conflict = std::get_if<InteractiveRebaseResult::Conflict>(&stopped);
    ASSERT_NE(conflict, nullptr) << stopped.description().toStdString();
    EXPECT_EQ(fullHash(repo, conflict->stoppedAtHash), history.c3);
    // A dropped commit still counts as a step: c2 was step 1, so c3 is step 2 of 3.
    EXPECT_EQ(conflict->currentStep, 2);
    EXPECT_EQ(conflict->totalSteps, 3);
    ASSERT_EQ(conflict->files.size(), 1);
    EXPECT_EQ(conflict->files.first().path, u"a.txt"_s);

    const InteractiveRebaseResult skipped = git.rebaseSkip(repo.entry()).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(skipped)) << skipped.description().toStdString();
    EXPECT_EQ(subjects(repo), (QStringList{u"c1"_s, u"c4"_s}));
    EXPECT_EQ(repo.read(u"a.txt"_s), "1\n");
    EXPECT_FALSE(rebaseInProgress(repo));
}

// git's own words say why.
TEST_F(RebaseWithGit, ContinueOrSkipWithoutARebaseFails)
{
    // Both calls are made before the body runs for the first time. Neither finds a rebase, so
    // neither changes what the other sees.
    for (QFuture<InteractiveRebaseResult> future : {git.rebaseContinue(repo.entry()), git.rebaseSkip(repo.entry())}) {
        try {
            future.waitForFinished();
            ADD_FAILURE() << "succeeded";
        } catch (const GitServiceError &error) {
            EXPECT_EQ(error.errorDescription(), u"git rebase failed: fatal: No rebase in progress?\n"_s);
        }
    }
}

TEST_F(RebaseWithGit, AnUnknownBaseFailsAsNoRebaseAndLeavesNothing)
{
    QTemporaryDir folder;
    TemporaryFolderOverride tmp(folder.path());
    RebasePlan plan = planOf(repo, {RebaseAction::pick, RebaseAction::reword, RebaseAction::pick});
    plan.entries[1].rewordMessage = u"x"_s;
    // Set only after planOf has read its listing from HEAD~3, so the failure comes from the start
    // of the rebase and not from the listing.
    plan.onto = u"no-such-branch"_s;

    EXPECT_THROW(git.interactiveRebase(repo.entry(), plan).waitForFinished(), GitServiceError);
    EXPECT_EQ(repo.head(), history.c4);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// The message a commit stores, byte for byte: everything after the object's header.
QString storedMessage(const TempRepo &on, const QString &commit)
{
    const QString object = on.git({u"cat-file"_s, u"commit"_s, commit});
    // The first blank line ends the header; later ones belong to the message. For c4 the text
    // after it is "c4\n", the added 2 skipping both line ends.
    const qsizetype header = object.indexOf(u"\n\n"_s);
    return header < 0 ? u"<no message>"_s : object.sliced(header + 2);
}

TEST_F(RebaseWithGit, TheListingCarriesEachCommitsWholeMessage)
{
    const QString message = u"Subject\n\nBody, first paragraph.\n\n#2 stays\n\nSigned-off-by: A <a@example.com>\n"_s;
    repo.write(u"m.txt"_s, "m\n");
    repo.commitAll(message);

    // HEAD~2 leaves c4 and the new commit, the older first. c4 shows a message with a subject
    // alone, the other one with paragraphs, a # line and a trailer.
    const QList<RebaseTodoEntry> entries = git.rebaseTodoList(repo.entry(), u"HEAD~2"_s).result();

    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).subject, u"c4"_s);
    EXPECT_EQ(entries.at(0).message, u"c4\n"_s);
    EXPECT_EQ(entries.at(1).subject, u"Subject"_s);
    EXPECT_EQ(entries.at(1).message, message);
    EXPECT_EQ(entries.at(1).message, storedMessage(repo, u"HEAD"_s));
}

// git strips the lines that begin with its comment character from a message it had an editor
// for; a new message, or an old one kept, loses none of its lines to that.
struct RewordCase
{
    const char *label;
    QString original;
    // Without a value the reword step carries no new message, and the old one is expected back.
    std::optional<QString> saved;
    QString stored;
};

// gtest finds this by its argument type and prints the label instead of the raw bytes of the row.
void PrintTo(const RewordCase &row, std::ostream *os)
{
    *os << row.label;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one RebaseWithGit already has.
class RewordWithGit : public RebaseWithGit, public testing::WithParamInterface<RewordCase> {};

TEST_P(RewordWithGit, StoresTheMessageAsSaved)
{
    const RewordCase &row = GetParam();
    repo.write(u"m.txt"_s, "m\n");
    repo.commitAll(row.original);
    repo.write(u"n.txt"_s, "n\n");
    repo.commitAll(u"after"_s);
    // The last three commits are now c4, the row's commit and "after", so entry 1 is the one to
    // reword and lands at HEAD~1.
    RebasePlan plan = planOf(repo, {RebaseAction::pick, RebaseAction::reword, RebaseAction::pick});
    plan.entries[1].rewordMessage = row.saved;

    const InteractiveRebaseResult result = git.interactiveRebase(repo.entry(), plan).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(result)) << result.description().toStdString();
    EXPECT_EQ(storedMessage(repo, u"HEAD~1"_s), row.stored);
    EXPECT_EQ(storedMessage(repo, u"HEAD"_s), u"after\n"_s);
    EXPECT_FALSE(rebaseInProgress(repo));
}

// The rows differ in which lines could be lost. With both # and ; at the start of a line, neither
// can be git's comment character, so a fixed second choice would fail there. The last row has no
// new message: its # line is already in the commit and has to survive the reword.
INSTANTIATE_TEST_SUITE_P(
    Rows, RewordWithGit,
    testing::Values(
        RewordCase{"subject edited, body kept", u"Subject\n\nBody line.\n\nSecond paragraph.\n"_s,
                   u"Subject edited\n\nBody line.\n\nSecond paragraph.\n"_s,
                   u"Subject edited\n\nBody line.\n\nSecond paragraph.\n"_s},
        RewordCase{"a line that begins with #", u"Subject\n"_s, u"Subject\n\n#2 of the series\nBody\n"_s,
                   u"Subject\n\n#2 of the series\nBody\n"_s},
        RewordCase{"lines that begin with # and ;", u"Subject\n"_s, u"Subject\n\n#2\n;3\n"_s,
                   u"Subject\n\n#2\n;3\n"_s},
        RewordCase{"an old message with a # line, no new message", u"Subject\n\n#2 of the series\n"_s, std::nullopt,
                   u"Subject\n\n#2 of the series\n"_s}),
    [](const testing::TestParamInfo<RewordCase> &info) {
        std::string name = info.param.label;
        // Test names may hold only letters, digits and underscores, so "a line that begins with #"
        // becomes "a_line_that_begins_with__". The cast is needed because isalnum is undefined for
        // a negative char.
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// With another comment character, squash's own notes still leave the combined message.
TEST_F(RebaseWithGit, ASquashIntoAMessageWithAHashLineKeepsItAndDropsTheNotes)
{
    repo.write(u"m.txt"_s, "m\n");
    repo.commitAll(u"Subject\n\n#2 of the series\n"_s);
    repo.write(u"n.txt"_s, "n\n");
    repo.commitAll(u"more"_s);
    // c4 and the commit with the # line are picked, and "more" is squashed into the latter, which
    // makes the result HEAD.
    const RebasePlan plan = planOf(repo, {RebaseAction::pick, RebaseAction::pick, RebaseAction::squash});

    const InteractiveRebaseResult result = git.interactiveRebase(repo.entry(), plan).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(result)) << result.description().toStdString();
    EXPECT_EQ(storedMessage(repo, u"HEAD"_s), u"Subject\n\n#2 of the series\n\nmore\n"_s);
}

// git refuses a plan it cannot read only after it has detached HEAD; the rebase is taken back and
// git's reason is the answer, never a pause.
class RefusedPlanWithGit : public RebaseWithGit, public testing::WithParamInterface<std::optional<QString>> {};

TEST_P(RefusedPlanWithGit, IsTakenBackWithGitsReason)
{
    RebasePlan plan = planOf(repo, {RebaseAction::pick, RebaseAction::reword, RebaseAction::pick});
    plan.entries[0].hash = u"0000000"_s;
    plan.entries[1].rewordMessage = GetParam();

    QString text;
    try {
        const InteractiveRebaseResult result = git.interactiveRebase(repo.entry(), plan).result();
        ADD_FAILURE() << result.description().toStdString();
    } catch (const GitServiceError &error) {
        text = error.errorDescription();
    }

    EXPECT_TRUE(text.startsWith(u"git rebase failed: error: "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"0000000"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"--edit-todo"_s)) << text.toStdString();
    EXPECT_FALSE(rebaseInProgress(repo));
    // symbolic-ref names a branch only when HEAD is attached to it, so this tells a real return to
    // main from a detached HEAD on the same commit.
    EXPECT_EQ(repo.git({u"symbolic-ref"_s, u"--short"_s, u"HEAD"_s}).trimmed(), u"main"_s);
    EXPECT_EQ(repo.head(), history.c4);
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), QString());
}

// Run once with a reword that has no message and once with one that has a # line, so the refusal
// is tried with and without a message to keep.
INSTANTIATE_TEST_SUITE_P(Rows, RefusedPlanWithGit,
                         testing::Values(std::optional<QString>(), std::optional<QString>(u"x\n\n#2 of the series"_s)),
                         [](const testing::TestParamInfo<std::optional<QString>> &info) {
                             return std::string(info.param ? "withAHashLineMessage" : "withoutMessages");
                         });

// A rebase that was there before is the user's: a start that git refuses leaves it alone.
TEST_F(RebaseWithGit, AStartRefusedBesideARebaseInProgressLeavesThatRebase)
{
    // Read before the other rebase starts, since HEAD~3 is counted from main's tip.
    const RebasePlan plan = planOf(repo, {RebaseAction::pick, RebaseAction::pick, RebaseAction::pick});
    const QString todo = repo.filePath(u".git/refused-todo"_s);
    // A squash as the first line has no commit to be folded into. git refuses the list and leaves
    // its rebase folder behind, which gives a rebase in progress that the service did not start.
    repo.write(u".git/refused-todo"_s, "squash " + history.c3.toUtf8() + " c3\n");
    const TempRepo::Result refused = repo.gitResult(
        {u"-c"_s, u"sequence.editor=cp '"_s + todo + u"'"_s, u"rebase"_s, u"-i"_s, u"HEAD~2"_s});
    ASSERT_NE(refused.exitCode, 0);
    ASSERT_TRUE(rebaseInProgress(repo));

    try {
        git.interactiveRebase(repo.entry(), plan).waitForFinished();
    } catch (const GitServiceError &) {
    }

    EXPECT_TRUE(rebaseInProgress(repo));
    EXPECT_TRUE(QFileInfo::exists(repo.filePath(u".git/rebase-merge/git-rebase-todo"_s)));
}

// --- Plain rebase

TEST_F(RebaseWithGit, PlainRebaseUpToDateAndReplayed)
{
    EXPECT_TRUE(std::holds_alternative<RebaseResult::AlreadyUpToDate>(git.rebase(repo.entry(), u"HEAD~3"_s).result()));

    // topic starts at c1 and adds a file of its own, so t1 can be replayed over c2 to c4 without a
    // conflict.
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"topic"_s, history.c1});
    repo.write(u"t.txt"_s, "t\n");
    repo.commitAll(u"t1"_s);

    const RebaseResult replayed = git.rebase(repo.entry(), u"main"_s).result();

    EXPECT_TRUE(std::holds_alternative<RebaseResult::Success>(replayed)) << replayed.description().toStdString();
    EXPECT_EQ(subjects(repo), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"t1"_s}));
}

TEST_F(RebaseWithGit, PlainRebaseConflictThenContinueWithoutAnEditor)
{
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"topic"_s, history.c1});
    repo.write(u"a.txt"_s, "topic\n");
    repo.commitAll(u"t1"_s);

    const RebaseResult stopped = git.rebase(repo.entry(), u"main"_s).result();

    const auto *conflict = std::get_if<RebaseResult::Conflict>(&stopped);
    ASSERT_NE(conflict, nullptr) << stopped.description().toStdString();
    // A stop of a plain rebase carries only the files; its hash is empty and both step numbers are
    // zero.
    EXPECT_EQ(conflict->stoppedAtHash, QString());
    EXPECT_EQ(conflict->currentStep, 0);
    EXPECT_EQ(conflict->totalSteps, 0);
    ASSERT_EQ(conflict->files.size(), 1);
    EXPECT_EQ(conflict->files.first().path, u"a.txt"_s);

    repo.write(u"a.txt"_s, "resolved\n");
    repo.git({u"add"_s, u"a.txt"_s});
    // The conflict came from rebase, yet the same rebaseContinue finishes it. If git were left to
    // start core.editor for t1's message, the "false" command would make this fail.
    const InteractiveRebaseResult continued = git.rebaseContinue(repo.entry()).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(continued))
        << continued.description().toStdString();
    EXPECT_EQ(subjects(repo), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"t1"_s}));
    EXPECT_EQ(repo.read(u"a.txt"_s), "resolved\n");
}

TEST_F(RebaseWithGit, PlainRebaseRefusedForLocalChangesIsTheRebaseError)
{
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"topic"_s, history.c1});
    repo.write(u"t.txt"_s, "t\n");
    repo.commitAll(u"t1"_s);
    // An uncommitted change to a tracked file makes git refuse before it starts. The edit has to
    // be there unchanged afterwards.
    repo.write(u"t.txt"_s, "edited\n");

    try {
        git.rebase(repo.entry(), u"main"_s).waitForFinished();
        ADD_FAILURE() << "succeeded";
    } catch (const GitServiceError &error) {
        EXPECT_TRUE(error.errorDescription().startsWith(u"git rebase failed: "_s))
            << error.errorDescription().toStdString();
    }
    EXPECT_EQ(repo.read(u"t.txt"_s), "edited\n");
}

TEST_F(RebaseWithGit, TheListingOfABranchThatMergedItsBaseLeavesTheMergeOutAndRuns)
{
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"topic"_s, history.c1});
    repo.write(u"t.txt"_s, "t\n");
    repo.commitAll(u"t1"_s);
    repo.git({u"merge"_s, u"-q"_s, u"--no-ff"_s, u"--no-edit"_s, u"main"_s});
    repo.write(u"u.txt"_s, "u\n");
    repo.commitAll(u"t2"_s);
    // Decorations would otherwise join the one-line form.
    repo.git({u"config"_s, u"log.decorate"_s, u"full"_s});

    const QList<RebaseTodoEntry> entries = git.rebaseTodoList(repo.entry(), u"main"_s).result();

    QStringList listed;
    for (const RebaseTodoEntry &e : entries)
        listed.append(e.subject);
    EXPECT_EQ(listed, (QStringList{u"t1"_s, u"t2"_s}));
    EXPECT_TRUE(git.rebaseTodoList(repo.entry(), u"HEAD"_s).result().isEmpty());

    // The listing goes back unchanged as a plan. main already holds what the merge brought in, so
    // the replay needs only t1 and t2 and the history comes out linear.
    const InteractiveRebaseResult result = git.interactiveRebase(repo.entry(), RebasePlan{u"main"_s, entries}).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(result)) << result.description().toStdString();
    EXPECT_EQ(subjects(repo), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"t1"_s, u"t2"_s}));
}

// --- A rebase that stops keeps what its plan asked of git until its end

// Five commits on top of c4: T2 and T3 change a.txt in turn, so T3 no longer applies without T2.
// Lines that begin with "#" make "#" unusable as git's comment character for these plans.
const QString t1Message = u"Take the ticket\n\n#12 is the ticket\n"_s;
const QString t2Message = u"Start a\n"_s;
const QString t3Message = u"Grow a\n\n#3 keeps a growing\n"_s;
const QString t4Message = u"edit d.txt (step 4)\n\n#4 of the series stays.\n"_s;
const QString t5Message = u"Finish\n"_s;

// The new message of the Nth commit of the series. Each reword gets its own, so a message that
// lands on another commit shows.
QString reworded(int n)
{
    // arg() replaces both places, so reworded(4) opens with "Step 4" and has "#4" at the start of
    // a line.
    return u"Step %1, in new words\n\n#%1 of the series stays.\n"_s.arg(n);
}

const QString asideMessage = u"Aside\n"_s;

struct Series
{
    // T1, T4 and T5 each add a file of their own and apply in any order; only T3 depends on
    // another commit of the series, T2. The last checkout matters, as the tests rebase the branch
    // that is checked out.
    explicit Series(const TempRepo &repo)
    {
        repo.write(u"one.txt"_s, "1\n");
        repo.commitAll(t1Message);
        repo.write(u"a.txt"_s, "t2\n");
        repo.commitAll(t2Message);
        repo.write(u"a.txt"_s, "t3\n");
        repo.commitAll(t3Message);
        repo.write(u"four.txt"_s, "4\n");
        repo.commitAll(t4Message);
        repo.write(u"five.txt"_s, "5\n");
        repo.commitAll(t5Message);
        // A commit of another branch that a todo list edited from a shell can pick.
        repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"aside"_s, u"HEAD~5"_s});
        repo.write(u"aside.txt"_s, "aside\n");
        aside = repo.commitAll(asideMessage);
        repo.git({u"checkout"_s, u"-q"_s, u"main"_s});
    }

    QString aside;
};

// How the user goes on from a stop. Some first do something in a shell, as a user may.
enum class GoOn {
    continueAsIs,
    resolveAndContinue,
    skip,
    // An untracked four.txt, which T4 adds, is in the way: git refuses to go on and puts the step
    // back into its todo list. The file is then removed.
    continueIntoUntrackedFour,
    // passed.txt makes "exec test -f passed.txt" pass the next time git runs it.
    passTheExecAndContinue,
    // "git rebase --edit-todo" adds a pick of the aside commit before the next step.
    addAPickFromAShellAndContinue,
    // "git rebase --edit-todo" removes the next line of the todo list.
    removeTheNextLineFromAShellAndContinue,
};

struct StopCase
{
    const char *label;
    // "action N" for the Nth commit of the series, "exec command" for an exec step; the reword of
    // commit N gets reworded(N).
    QStringList plan;
    // Taken in order, one step for each stop, except that continueIntoUntrackedFour stays at its
    // stop and needs another step after it. A step that finds the rebase already finished fails
    // the test.
    QList<GoOn> goOn;
    QStringList messages; // oldest first
    // A second NativeGitService goes on after the first stop, so nothing held in the memory of the
    // first can help.
    bool newServiceAtTheStop = false;
    QStringList config = {}; // name, value: set in the repository before the rebase
};

void PrintTo(const StopCase &row, std::ostream *os)
{
    *os << row.label;
}

class SeriesRebaseWithGit : public RebaseWithGit
{
protected:
    // Entries start as copies from the service's listing, so hash and message are those of the
    // commit. "reword 4" takes listed[3], sets the action and gives it reworded(4); "exec test -f
    // passed.txt" has no commit and keeps all after the first blank as its command.
    RebasePlan planFrom(const QStringList &lines)
    {
        const QList<RebaseTodoEntry> listed = git.rebaseTodoList(repo.entry(), history.c4).result();
        EXPECT_EQ(listed.size(), 5);
        RebasePlan plan{history.c4, {}};
        for (const QString &line : lines) {
            const QString word = line.section(u' ', 0, 0);
            const QString rest = line.section(u' ', 1);
            if (word == u"exec"_s) {
                plan.entries.append(RebaseTodoEntry{QUuid::createUuid(), RebaseAction::exec, QString(), QString(),
                                                    std::nullopt, rest, QString()});
                continue;
            }
            // value() gives an empty entry for a number outside 1 to 5 instead of reading past the
            // list.
            RebaseTodoEntry step = listed.value(rest.toInt() - 1);
            step.action = rebaseActionFromRawValue(word).value_or(RebaseAction::pick);
            if (step.action == RebaseAction::reword)
                step.rewordMessage = reworded(rest.toInt());
            plan.entries.append(step);
        }
        return plan;
    }

    // The messages since c4, as git log prints them: newest first, each followed by a line end.
    QString logSinceBase() const
    {
        return repo.git({u"log"_s, u"--format=%B"_s, history.c4 + u"..HEAD"_s});
    }

    // Built after the members of RebaseWithGit, so its commits go on top of c4.
    Series series{repo};
};

class StoppedRebaseWithGit : public SeriesRebaseWithGit, public testing::WithParamInterface<StopCase> {};

// Builds what logSinceBase() should print: the order is reversed, and a line end is added after
// the one each message has already. "A\n" and "B\n" give "B\n\nA\n\n".
QString asLogged(const QStringList &oldestFirst)
{
    QString log;
    for (auto message = oldestFirst.crbegin(); message != oldestFirst.crend(); ++message)
        log += *message + u'\n';
    return log;
}

TEST_P(StoppedRebaseWithGit, EveryMessageIsAsThePlanAsked)
{
    const StopCase &row = GetParam();
    QTemporaryDir temporary;
    TemporaryFolderOverride tmp(temporary.path());
    // Names and values alternate. The settings are in place before the rebase starts, because git
    // reads them while it runs the plan.
    for (qsizetype i = 0; i + 1 < row.config.size(); i += 2)
        repo.git({u"config"_s, row.config.at(i), row.config.at(i + 1)});
    const RebasePlan plan = planFrom(row.plan);

    InteractiveRebaseResult result = git.interactiveRebase(repo.entry(), plan).result();

    // Between the runs no message is left in the temporary folder: only beside git's own state.
    EXPECT_TRUE(QDir(temporary.path()).isEmpty());
    std::optional<NativeGitService> reopened;
    if (row.newServiceAtTheStop)
        reopened.emplace(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    NativeGitService &service = reopened ? *reopened : git;
    for (const GoOn step : row.goOn) {
        ASSERT_FALSE(std::holds_alternative<InteractiveRebaseResult::Success>(result)) << "finished before a stop";
        ASSERT_TRUE(rebaseInProgress(repo));
        switch (step) {
        case GoOn::resolveAndContinue:
            repo.write(u"a.txt"_s, "resolved\n");
            repo.git({u"add"_s, u"a.txt"_s});
            break;
        case GoOn::continueIntoUntrackedFour:
            repo.write(u"four.txt"_s, "in the way\n");
            EXPECT_THROW(service.rebaseContinue(repo.entry()).waitForFinished(), GitServiceError);
            ASSERT_TRUE(rebaseInProgress(repo));
            repo.remove(u"four.txt"_s);
            // Skips the shared call below: result still holds the earlier stop, and the row's next
            // step goes on from it now that the file is gone.
            continue;
        case GoOn::passTheExecAndContinue:
            repo.write(u"passed.txt"_s, "");
            break;
        case GoOn::addAPickFromAShellAndContinue:
            repo.git({u"-c"_s, u"sequence.editor=sed -i '1i pick "_s + series.aside + u"'"_s, u"rebase"_s,
                      u"--edit-todo"_s});
            break;
        case GoOn::removeTheNextLineFromAShellAndContinue:
            repo.git({u"-c"_s, u"sequence.editor=sed -i 1d"_s, u"rebase"_s, u"--edit-todo"_s});
            break;
        case GoOn::continueAsIs:
        case GoOn::skip:
            break;
        }
        result = (step == GoOn::skip ? service.rebaseSkip(repo.entry()) : service.rebaseContinue(repo.entry())).result();
        EXPECT_TRUE(QDir(temporary.path()).isEmpty());
    }

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(result)) << result.description().toStdString();
    EXPECT_FALSE(rebaseInProgress(repo));
    const QString log = logSinceBase();
    EXPECT_EQ(log, asLogged(row.messages));
    for (const QString &note : {u"This is a combination"_s, u"commit message"_s, u"will be skipped"_s})
        EXPECT_FALSE(log.contains(note)) << note.toStdString();
}

// With T2 dropped, T3 finds c3's 3 in a.txt where it expects t2, and stops. Skipping there leaves
// T1, the reworded T4 and T5; resolving keeps T3's message too. In the squash rows T3 is folded
// into T1, and the line end between the two messages makes a blank line. An exec that fails is
// passed over on continue by default, so "exec false" needs no help, whereas rescheduleFailedExec
// makes git run the same command again.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoppedRebaseWithGit,
    testing::Values(
        StopCase{"an edit stop before a reword",
                 {u"pick 1"_s, u"edit 2"_s, u"pick 3"_s, u"reword 4"_s, u"pick 5"_s},
                 {GoOn::continueAsIs},
                 {t1Message, t2Message, t3Message, reworded(4), t5Message}},
        StopCase{"a conflict stop before a reword",
                 {u"pick 1"_s, u"drop 2"_s, u"pick 3"_s, u"reword 4"_s, u"pick 5"_s},
                 {GoOn::resolveAndContinue},
                 {t1Message, t3Message, reworded(4), t5Message}},
        StopCase{"skip at a conflict before a reword",
                 {u"pick 1"_s, u"drop 2"_s, u"pick 3"_s, u"reword 4"_s, u"pick 5"_s},
                 {GoOn::skip},
                 {t1Message, reworded(4), t5Message}},
        StopCase{"a reword that conflicts itself",
                 {u"pick 1"_s, u"drop 2"_s, u"reword 3"_s, u"pick 4"_s, u"pick 5"_s},
                 {GoOn::resolveAndContinue},
                 {t1Message, reworded(3), t4Message, t5Message}},
        StopCase{"a conflict stop in a squash whose first message has a # line",
                 {u"pick 1"_s, u"drop 2"_s, u"squash 3"_s, u"drop 4"_s, u"drop 5"_s},
                 {GoOn::resolveAndContinue},
                 {t1Message + u'\n' + t3Message}},
        StopCase{"a conflict stop in a squash, then a reword",
                 {u"pick 1"_s, u"drop 2"_s, u"squash 3"_s, u"reword 4"_s, u"pick 5"_s},
                 {GoOn::resolveAndContinue},
                 {t1Message + u'\n' + t3Message, reworded(4), t5Message}},
        StopCase{"a failing exec step before a reword",
                 {u"pick 1"_s, u"exec false"_s, u"pick 2"_s, u"pick 3"_s, u"reword 4"_s, u"pick 5"_s},
                 {GoOn::continueAsIs},
                 {t1Message, t2Message, t3Message, reworded(4), t5Message}},
        StopCase{"an edit stop, then a conflict stop, then a reword",
                 {u"edit 1"_s, u"drop 2"_s, u"pick 3"_s, u"reword 4"_s, u"pick 5"_s},
                 {GoOn::continueAsIs, GoOn::resolveAndContinue},
                 {t1Message, t3Message, reworded(4), t5Message}},
        StopCase{"a stop, a new service, then continue",
                 {u"pick 1"_s, u"drop 2"_s, u"squash 3"_s, u"reword 4"_s, u"pick 5"_s},
                 {GoOn::resolveAndContinue},
                 {t1Message + u'\n' + t3Message, reworded(4), t5Message},
                 true},
        // git runs a step again, or runs another list than the plan's: each new message stays
        // with its commit.
        StopCase{"an untracked file in the way of a reword, then every later reword",
                 {u"pick 1"_s, u"pick 2"_s, u"edit 3"_s, u"reword 4"_s, u"reword 5"_s},
                 {GoOn::continueIntoUntrackedFour, GoOn::continueAsIs},
                 {t1Message, t2Message, t3Message, reworded(4), reworded(5)}},
        StopCase{"an exec that git runs again before two rewords",
                 {u"pick 1"_s, u"exec test -f passed.txt"_s, u"pick 2"_s, u"pick 3"_s, u"reword 4"_s,
                  u"reword 5"_s},
                 {GoOn::passTheExecAndContinue},
                 {t1Message, t2Message, t3Message, reworded(4), reworded(5)},
                 false,
                 {u"rebase.rescheduleFailedExec"_s, u"true"_s}},
        StopCase{"a pick added from a shell before two rewords",
                 {u"edit 1"_s, u"pick 2"_s, u"pick 3"_s, u"reword 4"_s, u"reword 5"_s},
                 {GoOn::addAPickFromAShellAndContinue},
                 {t1Message, asideMessage, t2Message, t3Message, reworded(4), reworded(5)}},
        // Without T2, T3 stops on a conflict; git asks for its message again on continue.
        StopCase{"a reword removed from a shell, then a pick that conflicts",
                 {u"edit 1"_s, u"reword 2"_s, u"pick 3"_s, u"reword 4"_s, u"pick 5"_s},
                 {GoOn::removeTheNextLineFromAShellAndContinue, GoOn::resolveAndContinue},
                 {t1Message, t3Message, reworded(4), t5Message}}),
    [](const testing::TestParamInfo<StopCase> &info) {
        std::string name = info.param.label;
        // Labels must stay different after this, since gtest needs a unique name for each row.
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A linked working tree has a rebase folder of its own; its stop keeps the plan there.
TEST_F(SeriesRebaseWithGit, ARebaseInALinkedWorkingTreeKeepsItsPlanAcrossAStop)
{
    QTemporaryDir outer;
    const QString linked = outer.filePath(u"linked"_s);
    // side starts at main's tip, so the five commits that planFrom lists from repo are the ones to
    // be rebased here as well.
    repo.git({u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"side"_s, linked});
    RepoEntry entry;
    entry.path = linked;
    // In a linked tree .git is a file, and this asks git for the real directory, which lies under
    // worktrees in the main repository's .git.
    entry.gitDirPath = QString::fromUtf8(TempRepo::runGit({u"rev-parse"_s, u"--absolute-git-dir"_s}, linked).out.trimmed());
    entry.currentBranch = u"side"_s;
    ASSERT_TRUE(entry.gitDirPath->contains(u"worktrees"_s)) << entry.gitDirPath->toStdString();
    const RebasePlan plan = planFrom({u"pick 1"_s, u"edit 2"_s, u"pick 3"_s, u"reword 4"_s, u"pick 5"_s});

    ASSERT_TRUE(std::holds_alternative<InteractiveRebaseResult::EditStop>(git.interactiveRebase(entry, plan).result()));
    // The plan has to be found on disk by a service that did not start the rebase.
    NativeGitService reopened{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    const InteractiveRebaseResult result = reopened.rebaseContinue(entry).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(result)) << result.description().toStdString();
    EXPECT_EQ(TempRepo::runGit({u"log"_s, u"--format=%B"_s, history.c4 + u"..side"_s}, linked).out,
              asLogged({t1Message, t2Message, t3Message, reworded(4), t5Message}).toUtf8());
    // rebaseInProgress looks in the main tree's .git, so this shows that no state is left there.
    EXPECT_FALSE(rebaseInProgress(repo));
}

// A rebase begun with git itself is continued as git would: the message git prepared, cleaned
// with git's own comment character. What an earlier rebase of the program kept has gone with it.
TEST_F(SeriesRebaseWithGit, ARebaseBegunOutsideContinuesAsGitWould)
{
    RebasePlan earlier = planFrom({u"pick 1"_s, u"edit 2"_s, u"pick 3"_s, u"reword 4"_s, u"pick 5"_s});
    ASSERT_TRUE(std::holds_alternative<InteractiveRebaseResult::EditStop>(
        git.interactiveRebase(repo.entry(), earlier).result()));
    repo.git({u"rebase"_s, u"--abort"_s});
    const QList<RebaseTodoEntry> listed = git.rebaseTodoList(repo.entry(), history.c4).result();
    ASSERT_EQ(listed.size(), 5);
    QByteArray todo;
    // Same actions as in the earlier plan, so a new message kept from it would have a matching T4
    // to land on.
    const char *actions[] = {"pick", "edit", "pick", "reword", "pick"};
    for (qsizetype i = 0; i < listed.size(); ++i)
        todo += QByteArray(actions[i]) + ' ' + listed.at(i).hash.toUtf8() + '\n';
    repo.write(u".git/outside-todo"_s, todo);
    repo.git({u"-c"_s, u"sequence.editor=cp '"_s + repo.filePath(u".git/outside-todo"_s) + u"'"_s, u"rebase"_s,
              u"-i"_s, history.c4});
    ASSERT_TRUE(rebaseInProgress(repo));

    const InteractiveRebaseResult result = git.rebaseContinue(repo.entry()).result();

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(result)) << result.description().toStdString();
    // T4 loses its # line, as git's default comment character cleans an edited message, and does
    // not get reworded(4) from the earlier plan. T1 and T3 are picked, not edited, and keep their
    // # lines.
    EXPECT_EQ(logSinceBase(), asLogged({t1Message, t2Message, t3Message, u"edit d.txt (step 4)\n"_s, t5Message}));
}

} // namespace

// A continue or skip that git cannot carry out reports git's own words, and the rebase stays
// where it stopped so that the same step can be taken again.
TEST_F(RebaseWithGit, ContinueOrSkipUnderAHeldIndexLockIsGitsError)
{
    const RebasePlan plan = planOf(repo, {RebaseAction::pick, RebaseAction::edit, RebaseAction::pick});
    ASSERT_TRUE(std::holds_alternative<InteractiveRebaseResult::EditStop>(git.interactiveRebase(repo.entry(), plan).result()));
    // An existing lock file, even an empty one, keeps git from writing the index, which both
    // continue and skip need to do.
    repo.write(u".git/index.lock"_s, QByteArray());

    // Member pointers let both calls run the same checks. The second starts from the state the
    // first failure left, so the order also shows that a refused continue spoils nothing.
    const struct
    {
        const char *label;
        QFuture<InteractiveRebaseResult> (NativeGitService::*step)(const RepoEntry &);
    } steps[] = {{"continue", &NativeGitService::rebaseContinue}, {"skip", &NativeGitService::rebaseSkip}};
    for (const auto &row : steps) {
        QString text;
        try {
            const InteractiveRebaseResult result = (git.*row.step)(repo.entry()).result();
            ADD_FAILURE() << row.label << ": " << result.description().toStdString();
        } catch (const GitServiceError &error) {
            text = error.errorDescription();
        }
        EXPECT_TRUE(text.startsWith(u"git rebase failed: "_s)) << row.label << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(u"index.lock"_s)) << row.label << ": " << text.toStdString();
        EXPECT_TRUE(rebaseInProgress(repo)) << row.label;
    }

    repo.remove(u".git/index.lock"_s);
    const InteractiveRebaseResult finished = git.rebaseContinue(repo.entry()).result();
    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(finished))
        << finished.description().toStdString();
    EXPECT_FALSE(rebaseInProgress(repo));
}
