/*
 * Checks the branch and tag calls of NativeGitService against a fake executor and compares the
 * argument lists, repository path, standard input and log lines with what is expected. One
 * parameterised test takes its rows from the helpers run, tag and refused, which fill the same
 * struct for a plain success, a tag creation and a refusal. The other tests prepare answers or
 * failures on the fake first, then make the call and look at the value or error its future gives.
 * One of them holds the signing read at a gate to observe the order of two calls on the same
 * repository.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Parsing/RefListParser.h"
#include "Services/OptionLikeArguments.h"
#include "Services/Preferences.h"
#include "support/FakeGitExecutor.h"
#include "support/FakeGitServiceFixture.h"
#include "support/Gate.h"
#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

using namespace Qt::StringLiterals;

namespace {

// Forty hexadecimal digits, the length of a SHA-1 object name. No such commit has to exist,
// because the tests that use it compare text only.
const QString hashA = u"0123456789abcdef0123456789abcdef01234567"_s;
// createTag reads this setting before it runs the tag command, so it serves both as the key for a
// prepared answer and as the first expected run of a tag row.
const QStringList signingArgs{u"config"_s, u"tag.gpgsign"_s};
// The first question defaultBranch asks. Its answer, or its failure, decides whether localListArgs
// is asked as well.
const QStringList originHeadArgs{u"symbolic-ref"_s, u"refs/remotes/origin/HEAD"_s};
// lstrip=2 drops the first two parts of the ref, so refs/heads/release/2.0 is listed as
// release/2.0 and a slash inside the branch name survives.
const QStringList localListArgs{u"branch"_s, u"--list"_s, u"--format=%(refname:lstrip=2)"_s};
// The text ends with the offending value. One constant is enough because each refused row passes
// exactly "-x" somewhere; a row with another value would need its own text.
const QString optionLike = u"Invalid input: name must not begin with '-': -x"_s;

using Fixture = FakeGitServiceFixture;


// --- One table: the call, what git is asked, the entry line

using Operation = std::function<void(NativeGitService &, const RepoEntry &)>;

// One row of RefArguments: what to call, and what must be seen afterwards. The helpers below fill
// it by position, so a field added or moved here has to be followed in all three of them.
struct RunCase
{
    // Only the pointer is kept, so it has to be a string literal or something else that outlives
    // the test run.
    const char *label;
    // Has to wait for the future it starts. The wait rethrows the operation's error inside the
    // test's try block, and without it the checks could run before the fake has recorded the
    // commands.
    Operation call;
    // The answer to "config tag.gpgsign"; unset leaves the fake's empty output.
    std::optional<QString> signing;
    // The argument lists git gets, after "-C /r"; empty for a refused call.
    QList<QStringList> runs;
    // The log area the entry line is looked for in: "refs" by default, "repo" for defaultBranch
    // and mergedBranches.
    QString area;
    // The one line expected in that area. Refused rows expect it too, so the entry is logged even
    // when no command follows.
    QString logLine;
    // The error's description when the call is refused.
    std::optional<QString> error;
    // What the last run gets on standard input: a tag's message.
    std::optional<QByteArray> input = std::nullopt;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of RunCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const RunCase &row, std::ostream *os)
{
    *os << row.label;
}

// Holds no state, since the test body builds its own fake and log sink. It exists to give the
// three instantiations below one common test.
class RefArguments : public testing::TestWithParam<RunCase>
{
};

} // namespace

// Makes the row's call once and compares everything it left behind: error, commands, standard
// input, repository and log.
TEST_P(RefArguments, RunsExactlyTheseCommands)
{
    // Constructed before the sink and the service and destroyed after them, so it covers every
    // line the call logs; the expected lines spell out names and paths in full.
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    const RunCase &row = GetParam();
    // Only rows built by tag carry an answer here, because createTag is the call that asks for the
    // setting.
    if (row.signing)
        f.fake->answer(signingArgs, *row.signing);

    // Stays empty when the call succeeds, so the single comparison below covers both directions: a
    // refusal that did not happen and an error nobody expected.
    std::optional<QString> error;
    try {
        // Only GitServiceError is caught around this call. An exception of another type leaves the
        // test body, and googletest reports it as a failure.
        row.call(f.git, repoAt(u"/r"_s));
    } catch (const GitServiceError &e) {
        error = e.errorDescription();
    }

    EXPECT_EQ(error, row.error);
    // The whole list is compared, so an extra command, a missing one or a changed order fails. For
    // a refused row the list is empty, which shows that git was not asked at all.
    EXPECT_EQ(f.fake->argumentLists(), row.runs);
    // Refused rows record no call, and last() must not be used on an empty list.
    if (!f.fake->calls().isEmpty()) {
        // Only the last run is compared. For createTag the first run is the signing read and the
        // last one is the tag command, the one that gets the message.
        EXPECT_EQ(f.fake->calls().last().input, row.input);
    }
    // Covers the preparatory reads too: a config read in the wrong repository would pick up
    // another signing setting.
    for (const auto &call : f.fake->calls())
        EXPECT_EQ(call.repoPath, u"/r"_s);
    // Compared with a list of one, so a line logged twice fails just as a missing one does.
    EXPECT_EQ(sink.lines(row.area), QStringList{row.logLine});
    // A refused call never reaches the queue: the runner writes no line for it.
    if (row.error) {
        EXPECT_TRUE(sink.lines(u"git"_s).isEmpty());
    }
}

namespace {

// A row for a call that must succeed. The signing answer stays unset, and the area needs naming
// only when it is not "refs".
RunCase run(const char *label, Operation call, QList<QStringList> runs, const QString &logLine,
            const QString &area = u"refs"_s)
{
    // The last field, input, is left at its default, so these rows also demand that the last
    // command got nothing on standard input.
    return RunCase{label, std::move(call), std::nullopt, std::move(runs), area, logLine, std::nullopt};
}

// A row for createTag with a fixed name. Without a message the tag is lightweight and gets no
// flag, even with signing on; with one, the signing answer chooses between -a and -s, and "-F -"
// makes git read the message from standard input. The message is therefore expected as input and
// not among the arguments.
RunCase tag(const char *label, std::optional<QString> hash, std::optional<QString> message,
            const QString &signing, QStringList tagArgs, const QString &logLine)
{
    // hash and message are copied into the closure because it runs long after this function has
    // returned, when references to the parameters would dangle.
    return RunCase{label,
                   [hash, message](NativeGitService &git, const RepoEntry &repo) {
                       // The dash inside the name is deliberate input as well: only a leading one
                       // may be refused.
                       git.createTag(repo, u"release-1.2"_s, hash, message).waitForFinished();
                   },
                   signing,
                   {signingArgs, tagArgs},
                   u"refs"_s,
                   logLine,
                   std::nullopt,
                   message ? std::optional(message->toUtf8()) : std::nullopt};
}

// A row for a call with an option-like argument. The expected commands are an empty list and the
// error is optionLike, so the argument under test has to be "-x".
RunCase refused(const char *label, Operation call, const QString &logLine, const QString &area = u"refs"_s)
{
    return RunCase{label, std::move(call), std::nullopt, {}, area, logLine, optionLike};
}

// Subject, blank line, body and final newline. Standard input is compared byte for byte, so
// trimming or rejoining the message on its way to git would show.
const QString message = u"First release\n\nNotes\n"_s;

} // namespace

// Each row states the complete argument list of a call that succeeds. defaultBranch is the one row
// with two commands: the fake's empty answer to the first names no branch, so the local listing
// follows.
INSTANTIATE_TEST_SUITE_P(
    Branches, RefArguments,
    testing::Values(
        run("branches",
            [](NativeGitService &git, const RepoEntry &repo) { git.branches(repo).waitForFinished(); },
            {{u"branch"_s, u"-a"_s, u"--format"_s, GitOutputParser::branchListFormat}},
            u"branches: /r"_s),
        run("createBranch at HEAD",
            [](NativeGitService &git, const RepoEntry &repo) {
                // With no start point the command ends after the name, and git then branches from
                // HEAD, which is also what the log line says.
                git.createBranch(repo, u"topic"_s, std::nullopt).waitForFinished();
            },
            {{u"branch"_s, u"topic"_s}}, u"createBranch: topic startPoint=HEAD in /r"_s),
        run("createBranch short form",
            [](NativeGitService &git, const RepoEntry &repo) {
                // Leaving the argument out has to give the same command and the same log line as
                // passing std::nullopt.
                git.createBranch(repo, u"topic"_s).waitForFinished();
            },
            {{u"branch"_s, u"topic"_s}}, u"createBranch: topic startPoint=HEAD in /r"_s),
        run("createBranch at a start point",
            [](NativeGitService &git, const RepoEntry &repo) {
                // The start point comes after the new name; swapped, git would create a branch
                // called v1.0.
                git.createBranch(repo, u"topic"_s, u"v1.0"_s).waitForFinished();
            },
            {{u"branch"_s, u"topic"_s, u"v1.0"_s}}, u"createBranch: topic startPoint=v1.0 in /r"_s),
        run("checkoutBranch",
            [](NativeGitService &git, const RepoEntry &repo) {
                // The trailing "--" tells git that topic is a branch and not a path, which matters
                // when a file of the same name lies in the work tree.
                git.checkoutBranch(repo, u"topic"_s).waitForFinished();
            },
            {{u"checkout"_s, u"topic"_s, u"--"_s}}, u"checkoutBranch: topic in /r"_s),
        run("checkoutNewBranch",
            [](NativeGitService &git, const RepoEntry &repo) {
                git.checkoutNewBranch(repo, u"topic"_s, u"origin/topic"_s).waitForFinished();
            },
            {{u"checkout"_s, u"-b"_s, u"topic"_s, u"origin/topic"_s, u"--"_s}},
            u"checkoutNewBranch: topic from origin/topic in /r"_s),
        run("deleteBranch",
            [](NativeGitService &git, const RepoEntry &repo) {
                // Without force the flag is -d, with which git itself refuses to delete a branch
                // that is not fully merged.
                git.deleteBranch(repo, u"topic"_s, false).waitForFinished();
            },
            {{u"branch"_s, u"-d"_s, u"topic"_s}}, u"deleteBranch: topic force=false in /r"_s),
        run("deleteBranch forced",
            [](NativeGitService &git, const RepoEntry &repo) {
                // force changes only the letter: -D deletes the branch whether it is merged or
                // not.
                git.deleteBranch(repo, u"topic"_s, true).waitForFinished();
            },
            {{u"branch"_s, u"-D"_s, u"topic"_s}}, u"deleteBranch: topic force=true in /r"_s),
        run("renameBranch",
            [](NativeGitService &git, const RepoEntry &repo) {
                // -m makes git refuse when the new name is already taken; -M would overwrite that
                // branch.
                git.renameBranch(repo, u"old"_s, u"new"_s).waitForFinished();
            },
            {{u"branch"_s, u"-m"_s, u"old"_s, u"new"_s}}, u"renameBranch: old -> new in /r"_s),
        run("deleteRemoteBranch",
            [](NativeGitService &git, const RepoEntry &repo) {
                // The full ref limits the deletion to a branch. A bare "topic" could also match a
                // tag of that name on the remote.
                git.deleteRemoteBranch(repo, u"origin"_s, u"topic"_s).waitForFinished();
            },
            {{u"push"_s, u"origin"_s, u"--delete"_s, u"refs/heads/topic"_s}},
            u"deleteRemoteBranch: origin/topic in /r"_s),
        run("currentBranch",
            [](NativeGitService &git, const RepoEntry &repo) { git.currentBranch(repo).waitForFinished(); },
            {{u"symbolic-ref"_s, u"HEAD"_s}}, u"currentBranch: /r"_s),
        run("defaultBranch",
            [](NativeGitService &git, const RepoEntry &repo) { git.defaultBranch(repo).waitForFinished(); },
            {originHeadArgs, localListArgs}, u"defaultBranch: /r"_s, u"repo"_s),
        run("mergedBranches",
            [](NativeGitService &git, const RepoEntry &repo) {
                // The target goes out as refs/heads/main, so a tag called main cannot be taken for
                // it. The log line keeps the name as the caller gave it.
                git.mergedBranches(repo, u"main"_s).waitForFinished();
            },
            {{u"branch"_s, u"--merged"_s, u"refs/heads/main"_s, u"--format=%(refname:lstrip=2)"_s}},
            u"mergedBranches: into main in /r"_s, u"repo"_s)));

// Where git would look a short name up among several kinds of ref, the tag is written as
// refs/tags/<name>; "tag -d" takes the short name because it deals with tags alone. The signing
// answers cover the forms the setting may take: " TRUE\n" counts as on, so blanks and case do not
// matter, and empty output counts as off.
INSTANTIATE_TEST_SUITE_P(
    Tags, RefArguments,
    testing::Values(
        run("listTags",
            [](NativeGitService &git, const RepoEntry &repo) { git.listTags(repo).waitForFinished(); },
            {{u"tag"_s, u"-l"_s, u"--format"_s, GitOutputParser::tagListFormat}}, u"listTags: /r"_s),
        run("tagDetail",
            [](NativeGitService &git, const RepoEntry &repo) {
                // With the full ref a branch that is also called v1 cannot be shown instead of the
                // tag.
                git.tagDetail(repo, u"v1"_s).waitForFinished();
            },
            {{u"show"_s, u"--no-patch"_s, u"--no-color"_s, u"refs/tags/v1"_s}}, u"tagDetail: v1 in /r"_s),
        run("deleteTag",
            [](NativeGitService &git, const RepoEntry &repo) { git.deleteTag(repo, u"v1"_s).waitForFinished(); },
            {{u"tag"_s, u"-d"_s, u"v1"_s}}, u"deleteTag: v1 in /r"_s),
        run("checkoutTag",
            [](NativeGitService &git, const RepoEntry &repo) {
                // --detach states that HEAD is to point at the commit itself, and the full ref
                // picks the tag even if a branch has its name.
                git.checkoutTag(repo, u"v1"_s).waitForFinished();
            },
            {{u"checkout"_s, u"--detach"_s, u"refs/tags/v1"_s, u"--"_s}}, u"checkoutTag: v1 in /r"_s),
        run("pushTag",
            [](NativeGitService &git, const RepoEntry &repo) {
                // A refspec without a colon is pushed to the same ref on the remote, so
                // refs/tags/v1 lands as a tag there.
                git.pushTag(repo, u"v1"_s, u"origin"_s).waitForFinished();
            },
            {{u"push"_s, u"origin"_s, u"refs/tags/v1"_s}}, u"pushTag: v1 to origin in /r"_s),
        // A bare "+main" would be a forced refspec for the branch main.
        run("pushTag of a name that reads as a forced refspec",
            [](NativeGitService &git, const RepoEntry &repo) {
                // git reads a plus sign as force only at the very start of a refspec. In
                // refs/tags/+main it stands in the middle and is part of the name.
                git.pushTag(repo, u"+main"_s, u"origin"_s).waitForFinished();
            },
            {{u"push"_s, u"origin"_s, u"refs/tags/+main"_s}}, u"pushTag: +main to origin in /r"_s),
        tag("lightweight at HEAD, signing off", std::nullopt, std::nullopt, u"false\n"_s,
            {u"tag"_s, u"release-1.2"_s}, u"createTag: release-1.2 hash=HEAD in /r"_s),
        tag("lightweight at a hash, signing on", hashA, std::nullopt, u"true\n"_s,
            {u"tag"_s, u"release-1.2"_s, hashA}, u"createTag: release-1.2 hash="_s + hashA + u" in /r"_s),
        tag("annotated at HEAD, signing off", std::nullopt, message, u"false\n"_s,
            {u"tag"_s, u"-a"_s, u"-F"_s, u"-"_s, u"release-1.2"_s},
            u"createTag: release-1.2 hash=HEAD in /r"_s),
        tag("annotated at a hash, signing off", hashA, message, u"false\n"_s,
            {u"tag"_s, u"-a"_s, u"-F"_s, u"-"_s, u"release-1.2"_s, hashA},
            u"createTag: release-1.2 hash="_s + hashA + u" in /r"_s),
        tag("annotated at HEAD, signing on", std::nullopt, message, u"true\n"_s,
            {u"tag"_s, u"-s"_s, u"-F"_s, u"-"_s, u"release-1.2"_s},
            u"createTag: release-1.2 hash=HEAD in /r"_s),
        tag("annotated at a hash, signing on", hashA, message, u" TRUE\n"_s,
            {u"tag"_s, u"-s"_s, u"-F"_s, u"-"_s, u"release-1.2"_s, hashA},
            u"createTag: release-1.2 hash="_s + hashA + u" in /r"_s),
        tag("annotated, signing unset", std::nullopt, message, u""_s,
            {u"tag"_s, u"-a"_s, u"-F"_s, u"-"_s, u"release-1.2"_s},
            u"createTag: release-1.2 hash=HEAD in /r"_s),
        // A message that looks like an option is still the message.
        tag("annotated with a dash message", std::nullopt, u"-x"_s, u"false\n"_s,
            {u"tag"_s, u"-a"_s, u"-F"_s, u"-"_s, u"release-1.2"_s},
            u"createTag: release-1.2 hash=HEAD in /r"_s)));

// Each row puts "-x" into one parameter and leaves the others valid, so a call with two checked
// parameters has two rows and a check dropped for either shows up.
INSTANTIATE_TEST_SUITE_P(
    OptionLike, RefArguments,
    testing::Values(
        refused("createBranch name",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.createBranch(repo, u"-x"_s, std::nullopt).waitForFinished();
                },
                u"createBranch: -x startPoint=HEAD in /r"_s),
        refused("createBranch start point",
                [](NativeGitService &git, const RepoEntry &repo) {
                    // A later position does not help: git accepts options after other arguments,
                    // so "branch topic -x" would still read it as one.
                    git.createBranch(repo, u"topic"_s, u"-x"_s).waitForFinished();
                },
                u"createBranch: topic startPoint=-x in /r"_s),
        refused("checkoutBranch",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.checkoutBranch(repo, u"-x"_s).waitForFinished();
                },
                u"checkoutBranch: -x in /r"_s),
        refused("checkoutNewBranch name",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.checkoutNewBranch(repo, u"-x"_s, u"main"_s).waitForFinished();
                },
                u"checkoutNewBranch: -x from main in /r"_s),
        refused("checkoutNewBranch from",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.checkoutNewBranch(repo, u"topic"_s, u"-x"_s).waitForFinished();
                },
                u"checkoutNewBranch: topic from -x in /r"_s),
        refused("deleteBranch",
                [](NativeGitService &git, const RepoEntry &repo) {
                    // force is no way around the check; the name is refused before the flag
                    // matters.
                    git.deleteBranch(repo, u"-x"_s, true).waitForFinished();
                },
                u"deleteBranch: -x force=true in /r"_s),
        refused("renameBranch old name",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.renameBranch(repo, u"-x"_s, u"new"_s).waitForFinished();
                },
                u"renameBranch: -x -> new in /r"_s),
        refused("renameBranch new name",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.renameBranch(repo, u"old"_s, u"-x"_s).waitForFinished();
                },
                u"renameBranch: old -> -x in /r"_s),
        refused("deleteRemoteBranch remote",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.deleteRemoteBranch(repo, u"-x"_s, u"topic"_s).waitForFinished();
                },
                u"deleteRemoteBranch: -x/topic in /r"_s),
        refused("deleteRemoteBranch name",
                [](NativeGitService &git, const RepoEntry &repo) {
                    // This name would go out as refs/heads/-x, which cannot read as an option, yet
                    // it is refused like the others so that the rule does not depend on how a
                    // command is built.
                    git.deleteRemoteBranch(repo, u"origin"_s, u"-x"_s).waitForFinished();
                },
                u"deleteRemoteBranch: origin/-x in /r"_s),
        refused("mergedBranches target",
                [](NativeGitService &git, const RepoEntry &repo) {
                    // The target is checked as the caller gave it, before refs/heads/ is put in
                    // front.
                    git.mergedBranches(repo, u"-x"_s).waitForFinished();
                },
                u"mergedBranches: into -x in /r"_s, u"repo"_s),
        refused("tagDetail",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.tagDetail(repo, u"-x"_s).waitForFinished();
                },
                u"tagDetail: -x in /r"_s),
        // Refused before the signing read, so not even "config" runs.
        refused("createTag name",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.createTag(repo, u"-x"_s, std::nullopt, u"m"_s).waitForFinished();
                },
                u"createTag: -x hash=HEAD in /r"_s),
        refused("createTag hash",
                [](NativeGitService &git, const RepoEntry &repo) {
                    // The hash is checked like the name, although callers would normally pass
                    // hexadecimal digits.
                    git.createTag(repo, u"v1"_s, u"-x"_s, std::nullopt).waitForFinished();
                },
                u"createTag: v1 hash=-x in /r"_s),
        refused("pushTag name",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.pushTag(repo, u"-x"_s, u"origin"_s).waitForFinished();
                },
                u"pushTag: -x to origin in /r"_s),
        refused("pushTag remote",
                [](NativeGitService &git, const RepoEntry &repo) {
                    // The remote stands where git still accepts options, so it needs the check as
                    // much as the tag name does.
                    git.pushTag(repo, u"v1"_s, u"-x"_s).waitForFinished();
                },
                u"pushTag: v1 to -x in /r"_s),
        refused("deleteTag",
                [](NativeGitService &git, const RepoEntry &repo) { git.deleteTag(repo, u"-x"_s).waitForFinished(); },
                u"deleteTag: -x in /r"_s),
        refused("checkoutTag",
                [](NativeGitService &git, const RepoEntry &repo) {
                    git.checkoutTag(repo, u"-x"_s).waitForFinished();
                },
                u"checkoutTag: -x in /r"_s)));

// --- The shared check

TEST(RejectOptionLike, RefusesOnlyALeadingDash)
{
    // A lone dash is refused too, although nothing follows it. Among the values accepted further
    // down are the empty string and one starting with U+2212, a minus sign that is not the ASCII
    // dash options begin with.
    for (const QString &value : {u"-"_s, u"--delete"_s, u"-x"_s}) {
        try {
            rejectOptionLike(value);
            // Reached only when the line above did not throw; the catch block then never runs, so
            // the failure has to be recorded here.
            ADD_FAILURE() << value.toStdString() << " passed";
        } catch (const GitServiceError &error) {
            EXPECT_EQ(error.kind(), GitServiceError::Kind::invalidInput);
            // The value is repeated at the end exactly as it was passed.
            EXPECT_EQ(error.errorDescription(), u"Invalid input: name must not begin with '-': "_s + value);
        }
    }
    // Only the first character counts: blanks are not trimmed away, and a dash inside is fine.
    for (const QString &value : {QString(), u"a-b"_s, u" -x"_s, u"\u2212x"_s, u"+main"_s})
        EXPECT_NO_THROW(rejectOptionLike(value)) << value.toStdString();
}

// --- Results

TEST(CurrentBranch, IsTheTrimmedNameOrAbsent)
{
    const QStringList args{u"symbolic-ref"_s, u"HEAD"_s};
    Fixture f;
    // Three outcomes are prepared for the same arguments, and the calls below receive them in this
    // order. Only refs/heads/ is taken off, so feature/x keeps its slash.
    f.fake->answer(args, u"refs/heads/feature/x\n"_s);
    // Output that is blank after trimming means no name, so the result is std::nullopt and not an
    // empty string.
    f.fake->answer(args, u" \n"_s);
    f.fake->fail(args, GitServiceError::commandFailed(u"symbolic-ref"_s,
                                                      u"fatal: ref HEAD is not a symbolic ref\n"_s));
    const RepoEntry repo = repoAt(u"/r"_s);
    // result() blocks, so each call has used up its answer before the next one is made.
    EXPECT_EQ(f.git.currentBranch(repo).result(), u"feature/x"_s);
    EXPECT_EQ(f.git.currentBranch(repo).result(), std::nullopt);
    // A detached HEAD is an answer, not an error.
    EXPECT_EQ(f.git.currentBranch(repo).result(), std::nullopt);
}

// git that cannot be started is no answer about HEAD: that failure reaches the caller.
TEST(CurrentBranch, PassesOnAFailureToStartGit)
{
    Fixture f;
    // A failure of another type than the failed command above. currentBranch may turn only the
    // latter into "no branch", or a missing git would look like a detached HEAD.
    f.fake->setDefaultFailure(ProcessLaunchError(u"No such file or directory"_s));
    EXPECT_THROW(f.git.currentBranch(repoAt(u"/r"_s)).waitForFinished(), ProcessLaunchError);
}

TEST(TagDetail, ReturnsTheOutputUntrimmed)
{
    Fixture f;
    // The blank lines and the final newline are part of the expectation: the text is compared
    // whole.
    const QString text = u"tag v1\nTagger: T <t@x>\n\nFirst release\n\ncommit "_s + hashA + u"\n"_s;
    f.fake->answer({u"show"_s, u"--no-patch"_s, u"--no-color"_s, u"refs/tags/v1"_s}, text);
    EXPECT_EQ(f.git.tagDetail(repoAt(u"/r"_s), u"v1"_s).result(), text);
}

TEST(ListTags, ParsesTheListing)
{
    Fixture f;
    // One listing record: the name, a NUL, the hash, eight more NULs and a newline. Split at the
    // NULs that is ten fields, of which all but the first two are empty.
    f.fake->answer({u"tag"_s, u"-l"_s, u"--format"_s, GitOutputParser::tagListFormat},
                   u"v1"_s + QChar(0) + hashA + QString(8, QChar(0)) + u'\n');
    const QList<TagEntry> tags = f.git.listTags(repoAt(u"/r"_s)).result();
    // An assertion and not an expectation, because the next line reads the first element.
    ASSERT_EQ(tags.size(), 1);
    // The id joins name and hash, so the same name on another commit gives a different id.
    EXPECT_EQ(tags[0].id(), u"v1:"_s + hashA);
}

// A tag keeps its place in the repository's queue from the moment it is asked for: a push of the
// new tag asked for right after it never runs before the tag exists, even while the signing
// setting is still being read.
TEST(CreateTag, KeepsItsPlaceInTheQueueWhileSigningIsRead)
{
    Fixture f;
    Gate release;
    // Tells the test thread that the signing read has started. A promise can be set only once, so
    // a second read would raise an error here.
    std::promise<void> signingRead;
    const QStringList tagArgs{u"tag"_s, u"-s"_s, u"-F"_s, u"-"_s, u"v1"_s};
    const QStringList pushArgs{u"push"_s, u"origin"_s, u"refs/tags/v1"_s};
    // Called by the fake for each command. The waiter is moved into the callback, while the
    // promise is captured by reference and has to outlive the calls.
    f.fake->setOnCall([&, waiter = release.waiter()](const FakeGitExecutor::Call &call) {
        // Only the signing read is held up; the tag and the push pass straight through once they
        // are let run.
        if (call.args == signingArgs) {
            signingRead.set_value();
            waiter.wait();
        }
    });
    f.fake->answer(signingArgs, u"true\n"_s);

    const RepoEntry repo = repoAt(u"/r"_s);
    // Neither future is waited for yet: the push has to be asked for while the tag is still stuck
    // at its signing read.
    QFuture<void> created = f.git.createTag(repo, u"v1"_s, std::nullopt, u"m"_s);
    QFuture<void> pushed = f.git.pushTag(repo, u"v1"_s, u"origin"_s);

    // The limit makes a read that never starts fail the test instead of hanging it.
    ASSERT_EQ(signingRead.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // With the gate still shut the read is the only command recorded, so the push has not
    // overtaken the tag.
    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{signingArgs});
    release.open();
    // The push was asked for last, so once it has settled the tag has had its turn. The waits that
    // follow rethrow an error of either call.
    ASSERT_TRUE(settles(pushed));
    created.waitForFinished();
    pushed.waitForFinished();
    // "true" from the signing read turns into -s, and the push comes after the tag command.
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{signingArgs, tagArgs, pushArgs}));
}

TEST(CreateTag, AFailedTagIsTheCommandsError)
{
    Fixture f;
    const QStringList args{u"tag"_s, u"v1"_s};
    // Only the tag command fails. The signing read before it gets the fake's empty output, which
    // counts as off, so the expected command is the plain "tag v1".
    f.fake->fail(args, GitServiceError::commandFailed(u"tag"_s, u"fatal: tag 'v1' already exists\n"_s));
    EXPECT_EQ(failure(f.git.createTag(repoAt(u"/r"_s), u"v1"_s, std::nullopt, std::nullopt)).errorDescription(),
              u"git tag failed: fatal: tag 'v1' already exists\n"_s);
}

// --- Default branch

namespace {

// One row for defaultBranch: the two answers git may give and the name that must come out.
struct DefaultCase
{
    const char *label;
    // The symbolic-ref answer; unset makes it fail.
    std::optional<QString> originHead;
    // The local listing, when it is asked for.
    std::optional<QString> local;
    // Unset when there is no name to offer; that is a valid result, not an error.
    std::optional<QString> expected;
};

void PrintTo(const DefaultCase &row, std::ostream *os)
{
    *os << row.label;
}

class DefaultBranch : public testing::TestWithParam<DefaultCase>
{
};

} // namespace

// The answer about origin's HEAD wins if it starts with refs/remotes/origin/ and something
// follows. Otherwise the local branches are listed and main is preferred, then master, then the
// first line that is not blank.
TEST_P(DefaultBranch, PrefersOriginsHeadThenMainMasterOrTheFirst)
{
    RecordingLogSink sink;
    Fixture f;
    const DefaultCase &row = GetParam();
    if (row.originHead)
        f.fake->answer(originHeadArgs, *row.originHead);
    else
        f.fake->fail(originHeadArgs, GitServiceError::commandFailed(
                                         u"symbolic-ref"_s, u"fatal: ref refs/remotes/origin/HEAD is not a symbolic ref\n"_s));
    if (row.local)
        f.fake->answer(localListArgs, *row.local);

    EXPECT_EQ(f.git.defaultBranch(repoAt(u"/r"_s)).result(), row.expected);

    // The field local does double duty: when it is unset, the listing must not have been asked for
    // at all, so a usable answer from origin costs one command.
    const QList<QStringList> expectedRuns =
        row.local ? QList<QStringList>{originHeadArgs, localListArgs} : QList<QStringList>{originHeadArgs};
    EXPECT_EQ(f.fake->argumentLists(), expectedRuns);
    // The dropped symbolic-ref failure leaves no trace but the entry line.
    EXPECT_EQ(sink.lines(u"repo"_s).size(), 1);
    EXPECT_TRUE(sink.lines(u"repo"_s, Log::Level::error).isEmpty());
}

// "refs/remotes/origin/release/2.0" loses only its prefix and gives "release/2.0". Another remote,
// a bare "main" or an empty rest fall through to the listing, where "develop\nmaster\n" gives
// master despite its order and " \tbugfix\t\nfeature\n" gives the trimmed first name.
INSTANTIATE_TEST_SUITE_P(
    Rows, DefaultBranch,
    testing::Values(
        DefaultCase{"origin's HEAD", u"refs/remotes/origin/main\n"_s, std::nullopt, u"main"_s},
        DefaultCase{"origin's HEAD with a slash", u"refs/remotes/origin/release/2.0\n"_s, std::nullopt,
                    u"release/2.0"_s},
        DefaultCase{"another remote's ref", u"refs/remotes/upstream/main\n"_s, u"dev\n"_s, u"dev"_s},
        DefaultCase{"no slash", u"main\n"_s, u"dev\n"_s, u"dev"_s},
        DefaultCase{"nothing after the prefix", u"refs/remotes/origin/\n"_s, u"dev\n"_s, u"dev"_s},
        DefaultCase{"no origin: develop and master", std::nullopt, u"develop\nmaster\n"_s, u"master"_s},
        DefaultCase{"main wins wherever it stands", std::nullopt, u"master\nmain\n"_s, u"main"_s},
        DefaultCase{"otherwise the first, trimmed", std::nullopt, u" \tbugfix\t\nfeature\n"_s, u"bugfix"_s},
        DefaultCase{"only blank lines", std::nullopt, u"\n \t\n"_s, std::nullopt},
        DefaultCase{"no branch at all", std::nullopt, QString(), std::nullopt}));

TEST(DefaultBranchListing, AFailedListingIsTheError)
{
    Fixture f;
    // This failure is dropped, as it only means that origin's HEAD is unknown. The second one has
    // no fallback left and reaches the caller.
    f.fake->fail(originHeadArgs, GitServiceError::commandFailed(u"symbolic-ref"_s, u"x"_s));
    f.fake->fail(localListArgs, GitServiceError::commandFailed(u"branch"_s, u"fatal: not a git repository\n"_s));
    EXPECT_EQ(failure(f.git.defaultBranch(repoAt(u"/r"_s))).errorDescription(),
              u"git branch failed: fatal: not a git repository\n"_s);
}

// --- Merged branches

struct MergedCase
{
    // What "git branch" printed, one name per line, possibly padded.
    QString output;
    // The branch to leave out, compared as written.
    QString excluding;
    QStringList expected;
};

// These rows have no label, so a failure is identified by its input.
void PrintTo(const MergedCase &row, std::ostream *os)
{
    *os << '"' << row.output.toStdString() << "\" without " << row.excluding.toStdString();
}

class MergedBranches : public testing::TestWithParam<MergedCase>
{
};

// Calls the static filter directly, with no executor: lines are trimmed, blank ones dropped, and a
// name equal to the target is removed.
TEST_P(MergedBranches, DropsBlankLinesAndTheTargetAsWritten)
{
    EXPECT_EQ(NativeGitService::filterMergedBranches(GetParam().output, GetParam().excluding),
              GetParam().expected);
}

// The comparison is exact and case-sensitive: "Main" stays when "main" is excluded.
INSTANTIATE_TEST_SUITE_P(
    Rows, MergedBranches,
    testing::Values(MergedCase{u"topic\nmain\n\n"_s, u"main"_s, {u"topic"_s}},
                    MergedCase{u"  main\t\n\ttopic \n"_s, u"main"_s, {u"topic"_s}},
                    // A target written another way does not drop the branch.
                    MergedCase{u"main\ntopic\n"_s, u"refs/heads/main"_s, {u"main"_s, u"topic"_s}},
                    MergedCase{u"Main\n"_s, u"main"_s, {u"Main"_s}},
                    MergedCase{QString(), u"main"_s, {}}));

TEST(MergedBranchesRun, ReturnsTheFilteredOutput)
{
    Fixture f;
    f.fake->answer({u"branch"_s, u"--merged"_s, u"refs/heads/main"_s, u"--format=%(refname:lstrip=2)"_s},
                   u"topic\nmain\n\n"_s);
    // git is asked about refs/heads/main, but the filter must get the short "main", since the
    // listing holds short names; with the full ref main would stay in the result.
    EXPECT_EQ(f.git.mergedBranches(repoAt(u"/r"_s), u"main"_s).result(), QStringList{u"topic"_s});
}
