/*
 * Builds one repository with history, a stash, and staged, unstaged and untracked changes, then
 * reads it twice through NativeGitService: before and after a single setting is written to the
 * global git file. readAll runs the functions of the readings() table and flattens their results
 * to text keyed by name, so the test can compare two maps entry by entry. Before the setting is
 * applied, the test checks that the first reading contains things a setting might alter, since two
 * equal but empty readings would prove nothing.
 */
#include "Services/NativeGitService.h"

#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/IsolatedGlobalGitConfig.h"
#include "support/RefPrinters.h"
#include "support/StatusPrinters.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace Qt::StringLiterals;

// What Tovik reads from a repository does not change with the user's git configuration: each
// reading under one setting in the global file equals the same reading with that file empty.

namespace {

// Each element through its own printer, one a line.
template <class T>
std::string printed(const QList<T> &values)
{
    std::ostringstream out;
    for (const T &value : values) {
        PrintTo(value, &out);
        out << '\n';
    }
    return out.str();
}

std::string text(const QString &value)
{
    return value.toStdString();
}

// The separators between fields keep a value that moved from one field to another, such as
// signature text landing in the subject, from looking the same.
std::string commits(const QList<CommitEntry> &entries)
{
    std::ostringstream out;
    for (const CommitEntry &c : entries)
        out << text(c.hash) << ' ' << text(c.parentHashes.join(u' ')) << " [" << text(c.refs.join(u',')) << "] "
            << text(c.subject) << " | " << text(c.body) << '\n';
    return out.str();
}

// The star after a ref marks the current branch; the test looks for localBranch:main* in this
// text.
std::string graph(const QList<GraphCommit> &entries)
{
    std::ostringstream out;
    for (const GraphCommit &c : entries) {
        out << text(c.hash) << ' ' << text(c.parentHashes.join(u' ')) << (c.isHead ? " HEAD" : "") << " [";
        for (const GraphRef &ref : c.refs)
            out << text(ref.id()) << (ref.isCurrent ? "*" : "") << ',';
        out << "] " << text(c.subject) << '\n';
    }
    return out.str();
}

// One line per file, then each hunk's ranges and lines. The line type is printed as a number next
// to the content, so a line parsed as the wrong type shows up even when its text is equal.
std::string diff(const DiffResult &result)
{
    std::ostringstream out;
    for (const FileDiff &file : result.files) {
        out << text(file.oldPath) << " -> " << text(file.newPath) << ' ' << int(file.status) << ' ' << file.isBinary
            << " +" << file.additions << " -" << file.deletions << '\n';
        for (const DiffHunk &hunk : file.hunks) {
            out << "@@ " << hunk.oldStart << ',' << hunk.oldCount << ' ' << hunk.newStart << ',' << hunk.newCount
                << '\n';
            for (const DiffLine &line : hunk.lines)
                out << int(line.type) << ' ' << text(line.content) << '\n';
        }
    }
    return out.str();
}

std::string blame(const QList<BlameEntry> &entries)
{
    std::ostringstream out;
    for (const BlameEntry &entry : entries)
        out << text(entry.hash) << ' ' << entry.finalLineNumber << ' ' << text(entry.filename) << ' '
            << text(entry.summary) << ": " << text(entry.lines.join(u'|')) << '\n';
    return out.str();
}

// One way of reading the repository. The name is both the key in readAll's map and the label of a
// failed comparison, so it has to be unique.
struct Reading
{
    const char *name;
    // The commit to inspect comes as an argument because the table is static and outlives each
    // fixture; readings that need no commit ignore it.
    std::function<std::string(NativeGitService &, const RepoEntry &, const QString &head)> read;
};

const QList<Reading> &readings()
{
    static const QList<Reading> all{
        {"history", [](NativeGitService &git, const RepoEntry &repo,
                       const QString &) { return commits(git.commitHistory(repo, 50).result()); }},
        {"graph", [](NativeGitService &git, const RepoEntry &repo,
                     const QString &) { return graph(git.commitGraph(repo, 50).result()); }},
        {"file history", [](NativeGitService &git, const RepoEntry &repo,
                            const QString &) { return commits(git.fileHistory(repo, u"a.txt"_s, 50).result()); }},
        {"status", [](NativeGitService &git, const RepoEntry &repo,
                      const QString &) { return printed(git.status(repo).result().files); }},
        {"unstaged diff", [](NativeGitService &git, const RepoEntry &repo,
                             const QString &) { return diff(git.diff(repo, DiffContext::unstaged()).result()); }},
        {"staged diff", [](NativeGitService &git, const RepoEntry &repo,
                           const QString &) { return diff(git.diff(repo, DiffContext::staged()).result()); }},
        {"commit diff", [](NativeGitService &git, const RepoEntry &repo,
                           const QString &head) { return diff(git.commitDiff(repo, head, std::nullopt).result()); }},
        {"commit files", [](NativeGitService &git, const RepoEntry &repo,
                            const QString &head) { return printed(git.commitFileChanges(repo, head).result()); }},
        {"blame", [](NativeGitService &git, const RepoEntry &repo,
                     const QString &) { return blame(git.blame(repo, u"a.txt"_s).result()); }},
        {"stash list", [](NativeGitService &git, const RepoEntry &repo,
                          const QString &) { return printed(git.stashList(repo).result()); }},
        {"branches", [](NativeGitService &git, const RepoEntry &repo,
                        const QString &) { return printed(git.branches(repo).result()); }},
    };
    return all;
}

struct Setting
{
    const char *key;
    const char *value; // "@external" stands for a diff program of the test's own
};

void PrintTo(const Setting &row, std::ostream *os)
{
    *os << row.key << '=' << row.value;
}

// Members are built in declaration order and destroyed in reverse, so the isolated global file
// object exists before the repository does and outlasts it.
class UserConfiguration : public testing::TestWithParam<Setting>
{
protected:
    void SetUp() override
    {
        // Signed with an SSH key of the test's own, so that log.showSignature has something to say.
        const QString key = tools.filePath(u"key"_s);
        QProcess keygen;
        keygen.start(u"ssh-keygen"_s, {u"-q"_s, u"-t"_s, u"ed25519"_s, u"-N"_s, QString(), u"-f"_s, key});
        // waitForFinished returns false when the program could not be started, so a machine
        // without ssh-keygen fails here with the message.
        ASSERT_TRUE(keygen.waitForFinished(-1) && keygen.exitCode() == 0) << "ssh-keygen is needed";
        // Written to the repository's own configuration, which leaves the global file free for the
        // setting under test.
        repo.git({u"config"_s, u"gpg.format"_s, u"ssh"_s});
        repo.git({u"config"_s, u"user.signingkey"_s, key + u".pub"_s});

        repo.write(u"a.txt"_s, "one\ntwo\nthree\n");
        repo.write(u"b.txt"_s, "b\n");
        repo.write(u"dir/caf\u00e9 x.txt"_s, "first\n");
        repo.git({u"add"_s, u"-A"_s});
        repo.git({u"commit"_s, u"-q"_s, u"-S"_s, u"-m"_s, u"signed start"_s});
        repo.git({u"tag"_s, u"v1"_s});
        ASSERT_TRUE(QDir().mkpath(upstream.filePath(u"origin.git"_s)));
        repo.publishTo(upstream.filePath(u"origin.git"_s));
        // Stays at the first commit, so the branch list and the graph have a branch behind main.
        repo.git({u"branch"_s, u"feature"_s});
        repo.write(u"a.txt"_s, "one\n2\nthree\n");
        repo.write(u"dir/caf\u00e9 x.txt"_s, "second\n");
        head = repo.commitAll(u"second"_s);
        // The stash has to come before the edits below, because git stash would sweep those away
        // too. It puts b.txt back, which is then changed again and staged.
        repo.write(u"b.txt"_s, "stashed\n");
        repo.git({u"stash"_s, u"-q"_s});
        repo.write(u"b.txt"_s, "staged\n");
        repo.git({u"add"_s, u"b.txt"_s});
        // Left unstaged: three becomes 3, so the unstaged diff holds the removed line three that
        // the test looks for.
        repo.write(u"a.txt"_s, "one\n2\n3\n");
        repo.write(u"dir/new.txt"_s, "new\n");

        // A "diff program" that would replace every diff with one line.
        external = tools.filePath(u"external-diff"_s);
        QFile script(external);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho replaced\n");
        // Closing flushes the script and releases it; a file still open for writing cannot be
        // executed on Linux.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::map<std::string, std::string> readAll()
    {
        // A new service and executor for each pass, so nothing those objects might remember from
        // the first reading can hide a change in the second.
        NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
        const RepoEntry entry = repo.entry();
        std::map<std::string, std::string> result;
        for (const Reading &reading : readings())
            result[reading.name] = reading.read(git, entry, head);
        return result;
    }

    void set(const Setting &setting)
    {
        // The script's path is not known until SetUp has run, so the parameter carries a marker
        // that is swapped for it here.
        const QString value = qstrcmp(setting.value, "@external") == 0 ? external : QString::fromUtf8(setting.value);
        TempRepo::runGit({u"config"_s, u"--file"_s, global.path(), QString::fromLatin1(setting.key), value},
                         repo.path());
    }

    IsolatedGlobalGitConfig global;
    QTemporaryDir tools;
    QTemporaryDir upstream;
    TempRepo repo;
    QString head;
    QString external;
};

TEST_P(UserConfiguration, ChangesNothingTovikReads)
{
    const std::map<std::string, std::string> clean = readAll();
    // The fixture shows what the settings would change.
    ASSERT_NE(clean.at("graph").find("localBranch:main*"), std::string::npos) << clean.at("graph");
    ASSERT_NE(clean.at("unstaged diff").find("three"), std::string::npos) << clean.at("unstaged diff");
    // An untracked file in the listing is what status.showUntrackedFiles=no would drop.
    ASSERT_NE(clean.at("status").find("dir/new.txt"), std::string::npos) << clean.at("status");
    ASSERT_NE(clean.at("commit files").find("x.txt"), std::string::npos) << clean.at("commit files");

    set(GetParam());
    const std::map<std::string, std::string> configured = readAll();

    for (const Reading &reading : readings())
        EXPECT_EQ(configured.at(reading.name), clean.at(reading.name)) << reading.name;
}

INSTANTIATE_TEST_SUITE_P(Settings, UserConfiguration,
                         testing::Values(Setting{"log.showSignature", "true"}, Setting{"color.ui", "always"},
                                         Setting{"diff.noprefix", "true"}, Setting{"diff.mnemonicPrefix", "true"},
                                         Setting{"diff.relative", "true"},
                                         Setting{"status.showUntrackedFiles", "no"},
                                         Setting{"log.decorate", "full"}, Setting{"format.pretty", "oneline"},
                                         Setting{"diff.external", "@external"}, Setting{"core.quotePath", "true"},
                                         Setting{"core.quotePath", "false"}),
                         [](const testing::TestParamInfo<Setting> &info) {
                             // Test names may hold only letters, digits and underscores. The value
                             // is part of the name because core.quotePath appears twice;
                             // diff.external with @external becomes diff_external__external.
                             QString name = QString::fromLatin1(info.param.key) + u'_'
                                 + QString::fromLatin1(info.param.value);
                             return name.replace(u'.', u'_').replace(u'@', u'_').toStdString();
                         });

} // namespace
