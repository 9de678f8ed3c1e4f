/*
 * Exercises the rebase calls of NativeGitService against a fake git, covering the plain rebase,
 * the commit listing, the interactive run, continue and skip. A Fixture ties the service, the fake
 * executor and a repository entry together, with a real temporary folder as the git directory. A
 * test scripts the fake by argument list before it starts the service, waits for the returned
 * future, and then compares the result with the recorded calls, the log lines and the files left
 * on disk. The plan files and editor scripts exist only while the interactive rebase runs, so they
 * are examined from a hook inside the fake's call. One suite also runs those scripts through a
 * real shell.
 */
#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/Preferences.h"
#include "support/TemporaryFolderOverride.h"
#include "support/FakeGitExecutor.h"
#include "support/RecordingLogSink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The listing that tells a conflict from another kind of stop. Tests script the fake with this
// exact list, so a changed flag in the service must be changed here too.
const QStringList statusArgs{u"status"_s, u"--porcelain=v2"_s, u"-uall"_s, u"-z"_s};
// No line of these plans' messages begins with "#", so it stays git's comment character.
const QStringList interactiveArgs{u"-c"_s, u"core.commentChar=#"_s, u"rebase"_s, u"--interactive"_s, u"main"_s};
const QStringList continueArgs{u"rebase"_s, u"--continue"_s};
const QStringList skipArgs{u"rebase"_s, u"--skip"_s};
const QString optionLike = u"Invalid input: name must not begin with '-': -x"_s;
const QString badExec = u"Invalid input: exec step needs a one-line command"_s;
const QString combinesIntoNothing = u"Invalid input: a squash or fixup needs an earlier commit in the rebase"_s;
// Expected when a run failed, left no rebase folder, and gives no text of git's own to show.
const QString noRebase = u"git rebase failed: Rebase failed unexpectedly"_s;

// Builds one porcelain v2 entry for an unmerged path: state, submodule field, the modes of the
// three stages and of the working tree, the three stage hashes, then the path. With -z the entry
// ends in NUL, so several can simply be joined into one listing.
QString unmergedRecord(const QString &path)
{
    return u"u UU N... 100644 100644 100644 100644 "_s + QString(40, u'1') + u' ' + QString(40, u'2') + u' '
        + QString(40, u'3') + u' ' + path + QChar(0);
}

// Held by the tests that compare log text, since those lines name branches and paths. The
// destructor sets the flag to false instead of restoring an earlier value, so two guards must not
// overlap.
struct ShowPrivateData
{
    ShowPrivateData() { Log::setShowsPrivateData(true); }
    ~ShowPrivateData() { Log::setShowsPrivateData(false); }
};

// What interactive rebases left in a temporary folder (other tests' folders may sit beside them).
QStringList rebaseFolders(const QString &folder)
{
    // Files and hidden entries are matched along with folders, so a leftover of another kind is
    // noticed too.
    return QDir(folder).entryList({u"tovik-rebase-*"_s, u"tovik-reword-*"_s},
                                  QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

// A file that cannot be opened yields a marker text. An empty string would look the same as an
// empty file, and some tests expect empty message files.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"<unreadable>"_s;
    return QString::fromUtf8(file.readAll());
}

// Single-quoted path of the form git gets in an editor variable, without its quotes.
QString unquoted(const QString &value)
{
    // The size check comes first because a lone quote both starts and ends with a quote, and would
    // make the slice length below negative.
    if (value.size() < 2 || !value.startsWith(u'\'') || !value.endsWith(u'\''))
        return u"<not quoted: "_s + value + u'>';
    // Inside single quotes the shell writes an apostrophe as '\''. The value '/t/it'\''s' thus
    // loses its outer quotes and becomes /t/it's.
    return value.sliced(1, value.size() - 2).replace(u"'\\''"_s, u"'"_s);
}

// A repository whose git directory is a real folder: the rebase state is read from there.
class Fixture
{
public:
    // The git directory must exist before the service looks into it. Its name holds an apostrophe,
    // so a script that names it has to quote it properly. The path /r is not created; the expected
    // log lines name it.
    Fixture()
    {
        QDir().mkpath(gitDir());
        repo.path = u"/r"_s;
        repo.gitDirPath = gitDir();
    }

    QString gitDir() const { return m_root.path() + u"/it's.git"_s; }

    // What git would leave after stopping: the rebase folder with its step files.
    void leaveRebaseStopped(const QString &hash, int step, int total) const
    {
        // Writes the commit, the step number and the total as one-line files. A call with steps 2
        // and 3 leaves "2" in msgnum and "3" in end.
        const QString folder = gitDir() + u"/rebase-merge/"_s;
        QDir().mkpath(folder);
        const QList<std::pair<QString, QString>> files{{u"stopped-sha"_s, hash + u'\n'},
                                                       {u"msgnum"_s, QString::number(step) + u'\n'},
                                                       {u"end"_s, QString::number(total) + u'\n'}};
        for (const auto &[name, text] : files) {
            QFile file(folder + name);
            if (file.open(QIODevice::WriteOnly))
                file.write(text.toUtf8());
        }
    }

    // Shared with the service, so a test can script answers beforehand and read the recorded calls
    // afterwards. It must stay declared above git, which is initialised from it.
    std::shared_ptr<FakeGitExecutor> fake = std::make_shared<FakeGitExecutor>();
    NativeGitService git{fake, Preferences::shared()};
    RepoEntry repo;

private:
    // Declared last, so it is built after the members above. The constructor body may use
    // gitDir(), but their initialisers may not.
    QTemporaryDir m_root;
};

// Gives a fresh id on each call and leaves the new message, the command and the listed message
// unset. The helpers below fill in what a case needs.
RebaseTodoEntry entry(RebaseAction action, const QString &hash, const QString &subject)
{
    return RebaseTodoEntry{QUuid::createUuid(), action, hash, subject, std::nullopt, std::nullopt, QString()};
}

// An absent command and an empty one are different inputs, and the refusal rows try both.
RebaseTodoEntry execStep(std::optional<QString> command)
{
    RebaseTodoEntry step = entry(RebaseAction::exec, QString(), QString());
    step.execCommand = std::move(command);
    return step;
}

// No message means the user has not written one, and the commit keeps its own. An empty string is
// a real new message and gets its own file.
RebaseTodoEntry reword(const QString &hash, const QString &subject, std::optional<QString> message)
{
    RebaseTodoEntry step = entry(RebaseAction::reword, hash, subject);
    step.rewordMessage = std::move(message);
    return step;
}

// Copies of this entry share one id, which is harmless where a plan holds it once.
const RebaseTodoEntry pickA = entry(RebaseAction::pick, u"a"_s, u"A"_s);

// git starts an editor through the shell: sh -c '<editor> "$@"' '<editor>' <file>.
int runAsGitDoes(const QString &editor, const QString &file)
{
    // The argument after the script becomes $0 and the file becomes $1, which "$@" passes on. The
    // shell therefore parses the editor text itself: it removes the quotes around a path, and it
    // would run ":" as a command that does nothing.
    QProcess shell;
    shell.start(u"/bin/sh"_s, {u"-c"_s, editor + u" \"$@\""_s, editor, file});
    // The wait has no time limit. A shell that did not start or that crashed gives -1, which
    // cannot be confused with a normal exit code of 0.
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit)
        return -1;
    return shell.exitCode();
}

// Waiting on the future rethrows what the work threw. Success gives nullopt, and an exception that
// is not a LocalizedError passes through to the test.
template <class T>
std::optional<QString> errorOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const LocalizedError &error) {
        return error.errorDescription();
    }
    return std::nullopt;
}

// --- Plain rebase

TEST(Rebase, RunsRebaseOntoAndTellsUpToDateFromReplayed)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    // Both runs succeed as far as the exit goes, so only git's printed text can separate a branch
    // that was up to date from one that was replayed.
    f.fake->answer({u"rebase"_s, u"main"_s}, u"Current branch topic is up to date.\n"_s);
    f.fake->answer({u"rebase"_s, u"next"_s}, u"Successfully rebased and updated refs/heads/topic.\n"_s);

    EXPECT_TRUE(std::holds_alternative<RebaseResult::AlreadyUpToDate>(f.git.rebase(f.repo, u"main"_s).result()));
    EXPECT_TRUE(std::holds_alternative<RebaseResult::Success>(f.git.rebase(f.repo, u"next"_s).result()));

    // Each rebase first reads the paths already unmerged: only new ones make its conflict.
    const QStringList unmergedIndexArgs{u"ls-files"_s, u"--unmerged"_s, u"-z"_s};
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{unmergedIndexArgs, {u"rebase"_s, u"main"_s},
                                                           unmergedIndexArgs, {u"rebase"_s, u"next"_s}}));
    // The plain rebase sets no editor variables, unlike the interactive run, continue and skip.
    for (const auto &call : f.fake->calls())
        EXPECT_TRUE(call.environment.empty());
    EXPECT_EQ(sink.lines(u"ops"_s), (QStringList{u"rebase: onto main in /r"_s, u"rebase: onto next in /r"_s}));
}

// Three failures with three outcomes: unmerged paths make a conflict, none of them pass git's own
// text on as the error, and a git that cannot be started keeps its own exception type.
TEST(Rebase, AStopIsAConflictWithoutPositionAndARefusalIsTheRebaseError)
{
    Fixture f;
    const QStringList args{u"rebase"_s, u"main"_s};
    f.fake->fail(args, GitServiceError::commandFailed(u"rebase"_s, u"CONFLICT (content)\n"_s));
    f.fake->answer(statusArgs, unmergedRecord(u"a.txt"_s) + unmergedRecord(u"b.txt"_s));
    // Step files are ignored: the plain rebase reports no position.
    f.leaveRebaseStopped(u"abc"_s, 2, 3);

    const RebaseResult result = f.git.rebase(f.repo, u"main"_s).result();
    const auto *conflict = std::get_if<RebaseResult::Conflict>(&result);
    ASSERT_NE(conflict, nullptr) << result.description().toStdString();
    // The folder says step 2 of 3, yet the result must carry an empty hash and zeros.
    EXPECT_EQ(conflict->stoppedAtHash, QString());
    EXPECT_EQ(conflict->currentStep, 0);
    EXPECT_EQ(conflict->totalSteps, 0);
    ASSERT_EQ(conflict->files.size(), 2);
    EXPECT_EQ(conflict->files.at(1).path, u"b.txt"_s);

    Fixture g;
    g.fake->fail(args, GitServiceError::commandFailed(u"rebase"_s, u"error: cannot rebase: You have unstaged changes.\n"_s));
    // An empty status listing means nothing is unmerged, so the failure is a refusal and not a
    // stop.
    g.fake->answer(statusArgs, QString());
    EXPECT_EQ(errorOf(g.git.rebase(g.repo, u"main"_s)),
              u"git rebase failed: error: cannot rebase: You have unstaged changes.\n"_s);

    Fixture h;
    // Applies to the calls not scripted here. The failed ls-files does not keep the rebase from
    // being tried, and after the rebase fails to launch no status call follows.
    h.fake->setDefaultFailure(ProcessLaunchError(u"No such file or directory"_s));
    EXPECT_THROW(h.git.rebase(h.repo, u"main"_s).waitForFinished(), ProcessLaunchError);
    EXPECT_EQ(h.fake->argumentLists(), (QList<QStringList>{{u"ls-files"_s, u"--unmerged"_s, u"-z"_s}, args}));
}

// --- The listing for the interactive-rebase sheet

struct ListedCommit
{
    // The parts of an entry with a predictable value. The id is random, so it is checked apart
    // from these.
    QString hash;
    QString subject;
    QString message;

    bool operator==(const ListedCommit &) const = default;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the type. Without it a
// failed comparison would print raw bytes.
void PrintTo(const ListedCommit &commit, std::ostream *os)
{
    *os << commit.hash.toStdString() << " | " << commit.subject.toStdString() << " | "
        << commit.message.toStdString();
}

struct ListingCase
{
    const char *label;
    QString output;
    QList<ListedCommit> entries;
};

// Shows the row by its label where GoogleTest prints the parameter.
void PrintTo(const ListingCase &row, std::ostream *os)
{
    *os << row.label;
}

// One record as git prints it with -z: each field ended by a NUL.
QString record(const QString &hash, const QString &subject, const QString &message)
{
    // Empty fields still take their NUL, so a commit without a message is the hash followed by
    // three NULs, and fields can be counted in threes.
    return hash + QChar(0) + subject + QChar(0) + message + QChar(0);
}

class RebaseTodoListing : public testing::TestWithParam<ListingCase> {};

TEST_P(RebaseTodoListing, MakesOnePickPerCommitWithItsWholeMessage)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    // Oldest first is the order in which a rebase replays commits, and merges are left out as a
    // default rebase drops them. %s gives the subject on one line, %B the message with its line
    // breaks.
    const QStringList args{u"log"_s, u"--no-merges"_s, u"--reverse"_s, u"-z"_s, u"--format=%h%x00%s%x00%B"_s,
                           u"main..HEAD"_s};
    f.fake->answer(args, GetParam().output);

    const QList<RebaseTodoEntry> entries = f.git.rebaseTodoList(f.repo, u"main"_s).result();

    QList<ListedCommit> seen;
    // Equal ids would collapse in the set, so its size matches the number of entries only if the
    // ids are distinct.
    QSet<QUuid> ids;
    for (const RebaseTodoEntry &e : entries) {
        seen.append({e.hash, e.subject, e.message});
        EXPECT_EQ(e.action, RebaseAction::pick);
        EXPECT_EQ(e.rewordMessage, std::nullopt);
        EXPECT_EQ(e.execCommand, std::nullopt);
        EXPECT_FALSE(e.id.isNull());
        ids.insert(e.id);
    }
    EXPECT_EQ(seen, GetParam().entries);
    EXPECT_EQ(ids.size(), entries.size());
    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{args});
    EXPECT_EQ(sink.lines(u"ops"_s), QStringList{u"rebaseTodoList: main in /r"_s});
}

// The last row ends in a hash, a NUL and "Cut" without its closing NUL. That is less than three
// full fields, so the whole commit before it must come through and the fragment must not become an
// entry.
INSTANTIATE_TEST_SUITE_P(
    Rows, RebaseTodoListing,
    testing::Values(
        ListingCase{"no commits", QString(), {}},
        ListingCase{"two commits, oldest first, messages whole",
                    record(u"1a2b3c4"_s, u"Add parser"_s, u"Add parser\n\nIt reads  quoted names.\n\n\n"_s)
                        + record(u"5d6e7f8"_s, u"Fix: keep  two spaces"_s, u"Fix: keep  two spaces\n"_s),
                    {{u"1a2b3c4"_s, u"Add parser"_s, u"Add parser\n\nIt reads  quoted names.\n\n\n"_s},
                     {u"5d6e7f8"_s, u"Fix: keep  two spaces"_s, u"Fix: keep  two spaces\n"_s}}},
        ListingCase{"a subject of several lines is one line, the message keeps them",
                    record(u"1a2b3c4"_s, u"First line second line"_s, u"First line\nsecond line\n\n#2 body\n"_s),
                    {{u"1a2b3c4"_s, u"First line second line"_s, u"First line\nsecond line\n\n#2 body\n"_s}}},
        ListingCase{"an empty message", record(u"1a2b3c4"_s, QString(), QString()),
                    {{u"1a2b3c4"_s, QString(), QString()}}},
        ListingCase{"a record cut short is left out",
                    record(u"1a2b3c4"_s, u"Whole"_s, u"Whole\n"_s) + u"5d6e7f8"_s + QChar(0) + u"Cut"_s,
                    {{u"1a2b3c4"_s, u"Whole"_s, u"Whole\n"_s}}}));

// --- The interactive rebase: files, scripts, environment

// What git would have seen while it ran: the environment, the files the editor variables name.
struct Seen
{
    // Copies, not paths, because the folder is gone once the run is over.
    std::map<QString, QString> environment;
    QString sequenceScript;
    QString todo;
    QString rewordScript;
    std::map<QString, QString> messageFiles; // by name, in the folder the reword script copies from
    QFile::Permissions messagesFolderPermissions;
    QString folder;
    QStringList folderFiles;
    QFile::Permissions todoPermissions;
    QFile::Permissions scriptPermissions;
    QFile::Permissions folderPermissions;
};

class InteractiveRebaseFiles : public testing::Test
{
protected:
    // Runs the plan with the fake watching, and returns what it saw.
    Seen run(const QList<RebaseTodoEntry> &entries)
    {
        // Shared with the hook by value, since the fake keeps the hook after this method has
        // returned.
        auto seen = std::make_shared<Seen>();
        f.fake->setOnCall([seen](const FakeGitExecutor::Call &call) {
            // The lookup of full commit names also reaches the hook, and at that call there is
            // nothing to read.
            if (call.args != interactiveArgs)
                return;
            seen->environment = call.environment;
            const auto editor = call.environment.find(u"GIT_SEQUENCE_EDITOR"_s);
            // Returning early leaves the other fields empty, so the test fails on its comparisons
            // instead of on a bad iterator.
            if (editor == call.environment.end())
                return;
            const QString scriptPath = unquoted(editor->second);
            seen->sequenceScript = readText(scriptPath);
            seen->scriptPermissions = QFile::permissions(scriptPath);
            // The script's path is the only way in: the folder, its file list and the messages
            // folder are found from it.
            seen->folder = QFileInfo(scriptPath).absolutePath();
            seen->folderPermissions = QFile::permissions(seen->folder);
            seen->folderFiles = QDir(seen->folder).entryList(QDir::Files, QDir::Name);
            const QString messages = seen->folder + u"/messages/"_s;
            seen->messagesFolderPermissions = QFile::permissions(messages);
            for (const QString &name : QDir(messages).entryList(QDir::Files | QDir::Hidden))
                seen->messageFiles[name] = readText(messages + name);
            const QRegularExpression copy(u"^#!/bin/sh\ncp '(.*)' \"\\$1\"\n$"_s,
                                          QRegularExpression::DotMatchesEverythingOption);
            const auto match = copy.match(seen->sequenceScript);
            if (match.hasMatch()) {
                const QString todoPath = match.captured(1).replace(u"'\\''"_s, u"'"_s);
                seen->todo = readText(todoPath);
                seen->todoPermissions = QFile::permissions(todoPath);
            }
            const auto reword = call.environment.find(u"GIT_EDITOR"_s);
            // ":" is a shell command, not a quoted path, so there is no script to read.
            if (reword != call.environment.end() && reword->second != u":"_s)
                seen->rewordScript = readText(unquoted(reword->second));
        });
        // Blocks until the run has ended, so the hook has finished writing before the copy is
        // returned.
        result = f.git.interactiveRebase(f.repo, RebasePlan{u"main"_s, entries}).result();
        return *seen;
    }

    // The space and the apostrophe in the name reach every path written into the scripts, which
    // makes missing quoting show up.
    QTemporaryDir temporary{QDir::tempPath() + u"/tovik-tmp-it's here-XXXXXX"_s};
    // Declared between the folder and the fixture: it needs the folder's path, and it is destroyed
    // before the folder is removed.
    TemporaryFolderOverride tmp{temporary.path()};
    Fixture f;
    // Empty until run() has been called, so a test may dereference it only after that.
    std::optional<InteractiveRebaseResult> result;
};

// Qt reports a file's rights for its owner and again for the current user. The test's user owns
// these files, so an exact comparison needs both sets of bits. Group and other bits must be
// absent.
const QFile::Permissions ownerOnlyReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
const QFile::Permissions ownerOnlyAll = ownerOnlyReadWrite | QFile::ExeOwner | QFile::ExeUser;

// A reword without a new message needs no lookup and no reword script, so git is called once and
// keeps the messages through ":".
TEST_F(InteractiveRebaseFiles, WithoutRewordsTwoFilesAndTheKeepMessageEditor)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    const QList<RebaseTodoEntry> entries{entry(RebaseAction::pick, u"1a2b3c4"_s, u"Add parser"_s),
                                         reword(u"5d6e7f8"_s, u"No message yet"_s, std::nullopt),
                                         execStep(u"make test"_s),
                                         entry(RebaseAction::drop, u"9a0b1c2"_s, u"Debug"_s)};

    const Seen seen = run(entries);

    EXPECT_TRUE(std::holds_alternative<InteractiveRebaseResult::Success>(*result)) << result->description().toStdString();
    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{interactiveArgs});
    ASSERT_EQ(seen.environment.size(), 2u);
    EXPECT_EQ(seen.environment.at(u"GIT_EDITOR"_s), u":"_s);
    EXPECT_EQ(seen.todo, RebasePlan::todoText(entries));
    EXPECT_EQ(seen.folderFiles.size(), 2);
    EXPECT_TRUE(QRegularExpression(u"^tovik-rebase-editor-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.sh$"_s)
                    .match(seen.folderFiles.value(0))
                    .hasMatch())
        << seen.folderFiles.value(0).toStdString();
    EXPECT_TRUE(QRegularExpression(u"^tovik-rebase-todo-[0-9a-f-]{36}$"_s).match(seen.folderFiles.value(1)).hasMatch())
        << seen.folderFiles.value(1).toStdString();
    // A private folder in the temporary location, with private files; gone afterwards.
    EXPECT_EQ(QFileInfo(seen.folder).absolutePath(), QFileInfo(temporary.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(seen.folder).fileName().startsWith(u"tovik-rebase-"_s));
    EXPECT_EQ(seen.folderPermissions, ownerOnlyAll);
    EXPECT_EQ(seen.todoPermissions, ownerOnlyReadWrite);
    EXPECT_EQ(seen.scriptPermissions, ownerOnlyAll);
    EXPECT_FALSE(QFileInfo::exists(seen.folder));
    EXPECT_TRUE(rebaseFolders(temporary.path()).isEmpty());
    // The count covers the whole plan, with the exec and the drop included.
    EXPECT_EQ(sink.lines(u"ops"_s), QStringList{u"interactiveRebase: onto main with 4 entries in /r"_s});
}

// git's full name of an abbreviated commit, as the fake answers it.
QString fullHashOf(const QString &name)
{
    // Pads with zeros to the 40 digits of a SHA-1 name: "b1" becomes b1 and 38 zeros. The name
    // must not be longer than 40.
    return name + QString(40 - name.size(), u'0');
}

// git reads the names from standard input, one a line, and answers in the same order.
const QStringList fullNamesArgs{u"cat-file"_s, u"--batch-check=%(objectname) %(objecttype)"_s};

// The messages reach git as files named by their commit's full hash; the script names only
// folders.
TEST_F(InteractiveRebaseFiles, EachNewMessageIsAFileOfItsCommit)
{
    // Only b, d, e and f are rewords with a message set. The drop, the exec step and the pick must
    // not be looked up.
    const QList<RebaseTodoEntry> entries{entry(RebaseAction::drop, u"a"_s, u"A"_s), execStep(u"true"_s),
                                         reword(u"b"_s, u"B"_s, u"it's done"_s), entry(RebaseAction::pick, u"c"_s, u"C"_s),
                                         reword(u"d"_s, u"D"_s, QString()),
                                         reword(u"e"_s, u"E"_s, u"two\nlines '$(x)'"_s),
                                         reword(u"f"_s, u"F"_s, u"gone"_s)};
    // The fourth line reports f as missing. That must not stop the run; f merely gets no message
    // file.
    f.fake->answer(fullNamesArgs, fullHashOf(u"b"_s) + u" commit\n"_s + fullHashOf(u"d"_s) + u" commit\n"_s
                                      + fullHashOf(u"e"_s) + u" commit\nf^{commit} missing\n"_s);

    const Seen seen = run(entries);

    ASSERT_EQ(f.fake->calls().size(), 2);
    EXPECT_EQ(f.fake->calls().first().args, fullNamesArgs);
    // The ^{commit} suffix makes git resolve a name to a commit or report it missing.
    EXPECT_EQ(f.fake->calls().first().input, QByteArray("b^{commit}\nd^{commit}\ne^{commit}\nf^{commit}\n"));
    ASSERT_EQ(seen.environment.size(), 2u);
    EXPECT_TRUE(seen.environment.at(u"GIT_EDITOR"_s).contains(u"tovik-reword-editor-"_s));
    // With the text kept out of the script, quotes and $(x) in a message are never seen by the
    // shell.
    EXPECT_FALSE(seen.rewordScript.contains(u"it's done"_s));
    // d has an empty file and f has none: an empty new message is kept apart from a commit that
    // could not be found.
    EXPECT_EQ(seen.messageFiles, (std::map<QString, QString>{{fullHashOf(u"b"_s), u"it's done"_s},
                                                             {fullHashOf(u"d"_s), QString()},
                                                             {fullHashOf(u"e"_s), u"two\nlines '$(x)'"_s}}));
    EXPECT_EQ(seen.messagesFolderPermissions, ownerOnlyAll);
    EXPECT_EQ(seen.folderFiles.size(), 3);
    EXPECT_TRUE(rebaseFolders(temporary.path()).isEmpty());
}

// git's done list as it stands when git calls the editor, and what the message file then holds.
struct DoneCase
{
    const char *label;
    std::optional<QByteArray> done; // absent: no done list at all
    // The whole expected content. "prepared" means the script left the file as it was.
    QString message;
};

void PrintTo(const DoneCase &row, std::ostream *os)
{
    *os << row.label;
}

// The base fixture is already a testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class RewordScriptAsGitRunsIt : public InteractiveRebaseFiles, public testing::WithParamInterface<DoneCase> {};

// The scripts run the way git runs them, through the shell, on files of our own, from folders
// whose names hold an apostrophe.
TEST_P(RewordScriptAsGitRunsIt, WritesTheMessageOfTheCommitOfARewordLineOnly)
{
    const DoneCase &row = GetParam();
    const QList<RebaseTodoEntry> entries{reword(u"b1"_s, u"B"_s, u"it's done"_s),
                                         reword(u"c1"_s, u"C"_s, u"C's new words"_s)};
    f.fake->answer(fullNamesArgs, fullHashOf(u"b1"_s) + u" commit\n"_s + fullHashOf(u"c1"_s) + u" commit\n"_s);
    QTemporaryDir work;
    const QString todoCopy = work.filePath(u"git-rebase-todo"_s);
    const QString message = work.filePath(u"COMMIT_EDITMSG"_s);
    // Made for the row without a done list too, so that row tests the missing file and not a
    // missing folder.
    QDir().mkpath(f.gitDir() + u"/rebase-merge"_s);
    if (row.done) {
        QFile done(f.gitDir() + u"/rebase-merge/done"_s);
        ASSERT_TRUE(done.open(QIODevice::WriteOnly));
        done.write(*row.done);
    }
    for (const QString &path : {todoCopy, message}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("prepared\n");
    }

    // The scripts have to run inside the call, while their folder still exists. Capturing locals
    // by reference works because the test waits for the future before it ends.
    f.fake->setOnCall([&](const FakeGitExecutor::Call &call) {
        if (call.args != interactiveArgs)
            return;
        for (const auto &[variable, target] : {std::pair{u"GIT_SEQUENCE_EDITOR"_s, todoCopy},
                                               std::pair{u"GIT_EDITOR"_s, message}}) {
            // The exit code must be 0 even when the message is left alone, since git treats a
            // failing editor as an error and stops.
            EXPECT_EQ(runAsGitDoes(call.environment.at(variable), target), 0) << variable.toStdString();
        }
    });
    // The rebase folder left behind makes the outcome a stop; only the files matter here.
    f.fake->answer(statusArgs, QString());
    f.git.interactiveRebase(f.repo, RebasePlan{u"main"_s, entries}).waitForFinished();

    EXPECT_EQ(readText(todoCopy), RebasePlan::todoText(entries));
    EXPECT_EQ(readText(message), row.message);
}

// Done lists are written as bytes, so the names are kept as bytes as well.
const QByteArray fullB = fullHashOf(u"b1"_s).toLatin1();
const QByteArray fullC = fullHashOf(u"c1"_s).toLatin1();

// The last line of the done list decides. After "reword b1, squash c1" the current step is the
// squash, so b1's message is not written again. The short name b100000 matches as the start of b1
// and its zeros. "b1*" must not be taken as a file pattern, which would match the message file of
// b1.
INSTANTIATE_TEST_SUITE_P(
    Rows, RewordScriptAsGitRunsIt,
    testing::Values(DoneCase{"a reword", "pick " + fullC + " C\nreword " + fullB + " B\n", u"it's done"_s},
                    DoneCase{"the other reword", "reword " + fullB + " B\nreword " + fullC + " C\n",
                             u"C's new words"_s},
                    // Lines edited by hand: a short name, git's one-letter action, leading space.
                    DoneCase{"an abbreviated commit, r", "  r b100000 B\n", u"it's done"_s},
                    DoneCase{"a reword run twice", "reword " + fullB + " B\nreword " + fullB + " B\n",
                             u"it's done"_s},
                    DoneCase{"a pick of a reworded commit", "pick " + fullB + " B\n", u"prepared\n"_s},
                    DoneCase{"a squash", "reword " + fullB + " B\nsquash " + fullC + " C\n", u"prepared\n"_s},
                    DoneCase{"a reword of another commit", "reword " + QByteArray(40, 'e') + " E\n",
                             u"prepared\n"_s},
                    DoneCase{"a name that is not a hash", "reword b1* B\n", u"prepared\n"_s},
                    DoneCase{"an empty done list", QByteArray(), u"prepared\n"_s},
                    DoneCase{"no done list", std::nullopt, u"prepared\n"_s}),
    [](const testing::TestParamInfo<DoneCase> &info) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must differ
        // after the replacement. "a reword" becomes a_reword.
        return QString::fromLatin1(info.param.label)
            .replace(QRegularExpression(u"[^A-Za-z0-9]"_s), u"_"_s)
            .toStdString();
    });

// --- The comment character git strips lines by

struct CommentCase
{
    const char *label;
    QList<RebaseTodoEntry> entries;
    QString character;
};

void PrintTo(const CommentCase &row, std::ostream *os)
{
    *os << row.label;
}

RebaseTodoEntry withMessage(RebaseTodoEntry step, const QString &message)
{
    // The entry was taken by value, so the shared pickA stays unchanged.
    step.message = message;
    return step;
}

class InteractiveRebaseCommentCharacter : public testing::TestWithParam<CommentCase> {};

TEST_P(InteractiveRebaseCommentCharacter, BeginsNoLineOfAMessageGitMayStrip)
{
    Fixture f;
    f.git.interactiveRebase(f.repo, RebasePlan{u"main"_s, GetParam().entries}).waitForFinished();
    // Checked before last(), which must not be called on an empty list.
    ASSERT_FALSE(f.fake->calls().isEmpty());
    // For a reword the lookup of commit names comes first. The rebase is the last call, as no
    // rebase folder is left that would lead to a status call.
    const QStringList args = f.fake->calls().last().args;
    EXPECT_EQ(args.mid(0, 2), (QStringList{u"-c"_s, u"core.commentChar="_s + GetParam().character}));
    EXPECT_EQ(args.mid(2), (QStringList{u"rebase"_s, u"--interactive"_s, u"main"_s}));
}

// The choices are tried in order and the first that begins no relevant line is taken. In the
// fourth row ";" starts a line of the new message and "#" one of the squash's listed message, so
// "@" is used. A "#" in mid-line does not count. When the last row uses up the choices, "#" is
// expected again.
INSTANTIATE_TEST_SUITE_P(
    Rows, InteractiveRebaseCommentCharacter,
    testing::Values(
        CommentCase{"no such line", {withMessage(pickA, u"A\n\nbody # here\n"_s)}, u"#"_s},
        CommentCase{"a new message's line", {reword(u"b"_s, u"B"_s, u"B\n\n#2\n"_s)}, u";"_s},
        CommentCase{"its first line", {reword(u"b"_s, u"B"_s, u"#2 B"_s)}, u";"_s},
        CommentCase{"a listed message's line and a new one's",
                    {withMessage(reword(u"b"_s, u"B"_s, u"B\n;y"_s), u"B\n"_s),
                     withMessage(entry(RebaseAction::squash, u"a"_s, u"A"_s), u"A\n#x\n"_s)},
                    u"@"_s},
        CommentCase{"the message of a reword without a new one", {withMessage(reword(u"b"_s, u"B"_s, std::nullopt),
                                                                              u"B\n#x\n"_s)},
                    u";"_s},
        CommentCase{"a saved message of an entry that is no reword counts not",
                    {[] {
                        // The message is set on a pick, which does not use it, so its "#" must not
                        // rule the character out.
                        RebaseTodoEntry step = pickA;
                        step.rewordMessage = u"#x"_s;
                        return step;
                    }()},
                    u"#"_s},
        CommentCase{"every choice taken", {reword(u"b"_s, u"B"_s, u"#\n;\n@\n!\n$\n%\n^\n&\n|\n:\n"_s)}, u"#"_s}));

// --- Refused before anything is written or run

struct RefusedCase
{
    const char *label;
    QString onto;
    QList<RebaseTodoEntry> entries;
    // Compared in full, so a row also fixes which check refuses the plan.
    QString error;
};

void PrintTo(const RefusedCase &row, std::ostream *os)
{
    *os << row.label;
}

class InteractiveRebaseRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(InteractiveRebaseRefused, WritesAndRunsNothing)
{
    // A folder of its own, so a file written before the refusal would be found there.
    QTemporaryDir temporary;
    TemporaryFolderOverride tmp(temporary.path());
    RecordingLogSink sink;
    Fixture f;
    const RefusedCase &row = GetParam();

    EXPECT_EQ(errorOf(f.git.interactiveRebase(f.repo, RebasePlan{row.onto, row.entries})), row.error);
    EXPECT_TRUE(f.fake->calls().isEmpty());
    EXPECT_TRUE(rebaseFolders(temporary.path()).isEmpty());
    // The operation is logged even when the plan is refused, while the git category stays empty
    // because no command was run.
    EXPECT_EQ(sink.lines(u"ops"_s).size(), 1);
    EXPECT_TRUE(sink.lines(u"git"_s).isEmpty());
}

// A dropped commit gives a squash or fixup nothing to combine with: after "drop b" the fixup of a
// is still first. A carriage return at the end of a command is refused like a line feed in the
// middle.
INSTANTIATE_TEST_SUITE_P(
    Rows, InteractiveRebaseRefused,
    testing::Values(RefusedCase{"option-like onto", u"-x"_s, {pickA}, optionLike},
                    RefusedCase{"exec without command", u"main"_s, {pickA, execStep(std::nullopt)}, badExec},
                    RefusedCase{"exec with an empty command", u"main"_s, {execStep(QString())}, badExec},
                    RefusedCase{"exec of blanks", u"main"_s, {execStep(u" \t "_s), pickA}, badExec},
                    RefusedCase{"exec with a line feed", u"main"_s, {execStep(u"make\nrm -rf x"_s)}, badExec},
                    RefusedCase{"exec with a carriage return", u"main"_s, {execStep(u"make\r"_s)}, badExec},
                    RefusedCase{"squash first", u"main"_s, {entry(RebaseAction::squash, u"a"_s, u"A"_s), pickA},
                                combinesIntoNothing},
                    RefusedCase{"fixup first after drops", u"main"_s,
                                {entry(RebaseAction::drop, u"b"_s, u"B"_s), entry(RebaseAction::fixup, u"a"_s, u"A"_s)},
                                combinesIntoNothing}));

// Shares its name with the parameterised fixture above. The suites stay apart because the rows are
// registered under the prefix "Rows/".
TEST(InteractiveRebaseRefused, ACommandOnlyAnExecStepCarriesIsNotChecked)
{
    // A pick carrying a stray empty command is written as a pick: nothing to refuse.
    Fixture f;
    RebaseTodoEntry pick = pickA;
    // The same empty command that is refused in an exec step.
    pick.execCommand = QString();
    EXPECT_EQ(errorOf(f.git.interactiveRebase(f.repo, RebasePlan{u"main"_s, {pick}})), std::nullopt);
    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{interactiveArgs});
}

TEST(InteractiveRebaseRefused, ATemporaryFolderThatCannotBeMadeFailsBeforeGitRuns)
{
    QTemporaryDir root;
    // No folder can be made below a plain file, whatever rights the user running the test has.
    const QString notAFolder = root.filePath(u"plain-file"_s);
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TemporaryFolderOverride tmp(notAFolder);
    Fixture f;

    // Outside the EXPECT_THROW on purpose: the call itself must return, and the error arrives
    // through the future.
    QFuture<InteractiveRebaseResult> future = f.git.interactiveRebase(f.repo, RebasePlan{u"main"_s, {pickA}});

    EXPECT_THROW(future.waitForFinished(), FileSystemError);
    EXPECT_TRUE(f.fake->calls().isEmpty());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"plain-file"_s});
}

// --- Outcome of the interactive run, continue and skip

enum class Leaves { nothing, stopWithConflict, stopWithoutConflict };

struct OutcomeCase
{
    // One state after git has exited: its exit, what lies in the rebase folder, and what the
    // status listing shows.
    const char *label;
    bool gitFails;
    Leaves leaves;
    QString expected; // the result's description, or the error's
    // The same for continue and skip, where they differ: a failure that leaves no unmerged paths
    // is git's own error there.
    std::optional<QString> expectedWhenResuming = std::nullopt;
};

void PrintTo(const OutcomeCase &row, std::ostream *os)
{
    *os << row.label;
}

using Start = std::function<QFuture<InteractiveRebaseResult>(Fixture &)>;

// Joins a service call to the arguments it must pass to git. They have to agree, because the
// scripted failure is tied to these arguments.
struct Step
{
    const char *label;
    QStringList args;
    Start start;
    bool resumes = false; // continue or skip
};

class RebaseStepOutcome : public testing::TestWithParam<std::tuple<Step, OutcomeCase>> {};

// Runs the five outcomes for each of the three steps. The result depends on the exit, the rebase
// folder and the unmerged paths together.
TEST_P(RebaseStepOutcome, IsReadFromTheRebaseFolder)
{
    const auto &[step, row] = GetParam();
    QTemporaryDir temporary;
    TemporaryFolderOverride tmp(temporary.path());
    Fixture f;
    if (row.gitFails)
        f.fake->fail(step.args, GitServiceError::commandFailed(u"rebase"_s, u"error: could not apply abc\n"_s));
    // Written before the step starts, because the fake changes no files; the service finds it
    // after the call as if git had just stopped.
    if (row.leaves != Leaves::nothing)
        f.leaveRebaseStopped(u"abc1234"_s, 2, 3);
    // Scripted even for rows that may not ask for it. An empty listing means no unmerged paths.
    f.fake->answer(statusArgs, row.leaves == Leaves::stopWithConflict ? unmergedRecord(u"a.txt"_s) : QString());

    QString outcome;
    // A result and an error are both reduced to their text, so a row needs one expected string for
    // either.
    try {
        outcome = step.start(f).result().description();
    } catch (const GitServiceError &error) {
        outcome = error.errorDescription();
    }

    EXPECT_EQ(outcome, step.resumes ? row.expectedWhenResuming.value_or(row.expected) : row.expected);
    ASSERT_FALSE(f.fake->calls().isEmpty());
    // The step must be the first call: the unmerged paths are not read beforehand as in the plain
    // rebase, and pickA has no new message to look up.
    EXPECT_EQ(f.fake->calls().first().args, step.args);
    // No user editor, ever.
    EXPECT_EQ(f.fake->calls().first().environment.count(u"GIT_EDITOR"_s), 1u);
    EXPECT_TRUE(rebaseFolders(temporary.path()).isEmpty());
}

// The expected texts come from the result type itself, so a change of wording does not break these
// rows.
const QString success = InteractiveRebaseResult::success().description();
const QString editStop = InteractiveRebaseResult::editStop(u"abc1234"_s, 2, 3).description();
const QString gitsOwnError = u"git rebase failed: error: could not apply abc\n"_s;
// The list holds one blank entry where the run finds a.txt, so the comparison relies on the
// description not naming the path.
const QString conflictStop =
    InteractiveRebaseResult::conflict(u"abc1234"_s, 2, 3, {ConflictEntry{}}).description();

// The fourth row shows the difference between the steps. A failure that leaves step 2 of 3 without
// unmerged paths is an edit stop for the interactive run, but git's own error for continue and
// skip, where the folder was there before the call.
INSTANTIATE_TEST_SUITE_P(
    Rows, RebaseStepOutcome,
    testing::Combine(
        testing::Values(Step{"interactive", interactiveArgs,
                             [](Fixture &f) {
                                 return f.git.interactiveRebase(f.repo, RebasePlan{u"main"_s, {pickA}});
                             }},
                        Step{"continue", continueArgs, [](Fixture &f) { return f.git.rebaseContinue(f.repo); }, true},
                        Step{"skip", skipArgs, [](Fixture &f) { return f.git.rebaseSkip(f.repo); }, true}),
        testing::Values(OutcomeCase{"exit 0, finished", false, Leaves::nothing, success},
                        // git exits 0 when it pauses at an edit step.
                        OutcomeCase{"exit 0, still in progress", false, Leaves::stopWithoutConflict, editStop},
                        OutcomeCase{"fails with unmerged paths", true, Leaves::stopWithConflict, conflictStop},
                        OutcomeCase{"fails, stopped without", true, Leaves::stopWithoutConflict, editStop, gitsOwnError},
                        OutcomeCase{"fails, no rebase", true, Leaves::nothing, noRebase, gitsOwnError})),
    [](const testing::TestParamInfo<std::tuple<Step, OutcomeCase>> &info) {
        // Step and outcome are joined so that the names differ: "continue" with "exit 0, finished"
        // becomes continue_exit_0__finished.
        QString name = QString::fromLatin1(std::get<0>(info.param).label) + u'_'
            + QString::fromLatin1(std::get<1>(info.param).label);
        return name.replace(QRegularExpression(u"[^A-Za-z0-9]"_s), u"_"_s).toStdString();
    });

TEST(RebaseContinueAndSkip, RunWithTheKeepMessageEditorAndTheirLogLines)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;

    f.git.rebaseContinue(f.repo).waitForFinished();
    f.git.rebaseSkip(f.repo).waitForFinished();

    const QList<FakeGitExecutor::Call> calls = f.fake->calls();
    // With success and no rebase folder left, neither call is followed by a status listing.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(0).args, continueArgs);
    EXPECT_EQ(calls.at(1).args, skipArgs);
    // An exact comparison: no sequence editor may be set, since the plan already exists when a
    // rebase is resumed.
    for (const auto &call : calls)
        EXPECT_EQ(call.environment, (std::map<QString, QString>{{u"GIT_EDITOR"_s, u":"_s}}));
    EXPECT_EQ(sink.lines(u"ops"_s), (QStringList{u"rebaseContinue: /r"_s, u"rebaseSkip: /r"_s}));
}

TEST(InteractiveRebaseLaunch, ALaunchFailureIsReadAsTheRebaseState)
{
    Fixture f;
    // The plain rebase passes this exception on. Here it is turned into a rebase error, and as the
    // fixture has no rebase folder and git printed nothing, the general text is expected.
    f.fake->setDefaultFailure(ProcessLaunchError(u"No such file or directory"_s));

    EXPECT_EQ(errorOf(f.git.rebaseContinue(f.repo)), noRebase);
}

} // namespace
