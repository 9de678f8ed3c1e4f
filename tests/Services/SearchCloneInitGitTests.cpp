#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/QtPrinters.h"
#include "support/RecordingLogSink.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

RepoEntry entryOf(const TempRepo &repo)
{
    RepoEntry entry;
    entry.path = repo.path();
    return entry;
}

QStringList subjectsOf(const QList<CommitEntry> &entries)
{
    QStringList subjects;
    for (const CommitEntry &entry : entries)
        subjects.append(entry.subject);
    return subjects;
}

template <class T>
GitServiceError gitFailure(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const GitServiceError &error) {
        return error;
    }
    ADD_FAILURE() << "the operation succeeded";
    return GitServiceError::invalidInput(QString());
}

std::shared_ptr<SubprocessExecutor> realGit()
{
    return std::make_shared<SubprocessExecutor>(Preferences::shared());
}

// --- File history

TEST(FileHistoryGit, FollowsTheFileAcrossARename)
{
    TempRepo repo;
    repo.write(u"old.txt"_s, "one\ntwo\nthree\nfour\n");
    repo.commitAll(u"add old"_s);
    repo.write(u"old.txt"_s, "one\ntwo\nthree\nfour\nfive\n");
    repo.commitAll(u"edit old"_s);
    repo.write(u"other.txt"_s, "x\n");
    repo.commitAll(u"unrelated"_s);
    repo.git({u"mv"_s, u"old.txt"_s, u"new.txt"_s});
    repo.commitAll(u"rename"_s);
    repo.write(u"new.txt"_s, "one\ntwo\nthree\nfour\nfive\nsix\n");
    const QString last = repo.commitAll(u"edit new"_s);

    NativeGitService git(realGit(), Preferences::shared());
    const QList<CommitEntry> all = git.fileHistory(entryOf(repo), u"new.txt"_s, 100).result();
    EXPECT_EQ(subjectsOf(all), (QStringList{u"edit new"_s, u"rename"_s, u"edit old"_s, u"add old"_s}));
    EXPECT_EQ(all.value(0).hash, last);

    EXPECT_EQ(subjectsOf(git.fileHistory(entryOf(repo), u"new.txt"_s, 2).result()),
              (QStringList{u"edit new"_s, u"rename"_s}));
}

TEST(FileHistoryGit, AnUnbornBranchIsGitsError)
{
    TempRepo repo;
    NativeGitService git(realGit(), Preferences::shared());
    const GitServiceError error = gitFailure(git.fileHistory(entryOf(repo), u"a.txt"_s, 100));
    EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
    EXPECT_TRUE(error.errorDescription().startsWith(u"git log failed: fatal: "_s))
        << error.errorDescription().toStdString();
}

// --- Commit search, one repository for every row

class CommitSearchGit : public testing::TestWithParam<std::tuple<QString, CommitSearchType, QString, QStringList>>
{
public:
    static void SetUpTestSuite()
    {
        s_repo = std::make_unique<TempRepo>();
        TempRepo &repo = *s_repo;
        repo.commitAll(u"fix a+b here"_s);
        repo.commitAll(u"fix aab here"_s);
        repo.commitAll(u"Fix AXB parser"_s);
        repo.commitAll(u"see a.b docs"_s);
        repo.write(u"tidy.txt"_s, "x\n");
        repo.git({u"add"_s, u"-A"_s});
        repo.git({u"commit"_s, u"-q"_s, u"--author=Bob Builder <bob@builder.invalid>"_s, u"-m"_s,
                  u"tidy up"_s});
        repo.commitAll(u"ask bob"_s);
        repo.write(u"src/a.c"_s, "call(x.y[0]);\n");
        repo.commitAll(u"add a.c"_s);
        repo.write(u"src/lib/b.h"_s, "int b;\n");
        repo.commitAll(u"add b.h"_s);
        repo.write(u"srcx.c"_s, "x\n");
        repo.commitAll(u"add srcx.c"_s);
    }

    static void TearDownTestSuite() { s_repo.reset(); }

protected:
    static std::unique_ptr<TempRepo> s_repo;
};

std::unique_ptr<TempRepo> CommitSearchGit::s_repo;

// The user's grep.patternType (none, "extended", "perl") never changes what a query finds.
TEST_P(CommitSearchGit, FindsWhatTheQueryMeans)
{
    const auto &[patternType, type, query, expected] = GetParam();
    if (patternType.isEmpty())
        s_repo->gitResult({u"config"_s, u"--unset"_s, u"grep.patternType"_s});
    else
        s_repo->git({u"config"_s, u"grep.patternType"_s, patternType});

    NativeGitService git(realGit(), Preferences::shared());
    EXPECT_EQ(subjectsOf(git.searchCommits(entryOf(*s_repo), query, type, 500).result()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scopes, CommitSearchGit,
    testing::Combine(
        testing::Values(QString(), u"extended"_s, u"perl"_s),
        testing::Values(CommitSearchType::message), testing::Values(u"a+b"_s),
        testing::Values(QStringList{u"fix a+b here"_s})));

INSTANTIATE_TEST_SUITE_P(
    Rows, CommitSearchGit,
    testing::Values(
        std::tuple(QString(), CommitSearchType::message, u"A+B"_s, QStringList{u"fix a+b here"_s}),
        // Without the escaping, "." would also find "aab" and "AXB".
        std::tuple(u"extended"_s, CommitSearchType::message, u"a.b"_s, QStringList{u"see a.b docs"_s}),
        std::tuple(QString(), CommitSearchType::author, u"BOB"_s, QStringList{u"tidy up"_s}),
        std::tuple(QString(), CommitSearchType::all, u"bob"_s, QStringList{u"ask bob"_s, u"tidy up"_s}),
        std::tuple(QString(), CommitSearchType::diff, u"x.y[0]"_s, QStringList{u"add a.c"_s}),
        std::tuple(QString(), CommitSearchType::diff, u"X.Y[0]"_s, QStringList{}),
        std::tuple(QString(), CommitSearchType::filePath, u"src/*.c"_s, QStringList{u"add a.c"_s}),
        std::tuple(QString(), CommitSearchType::filePath, u"src"_s,
                   QStringList{u"add b.h"_s, u"add a.c"_s}),
        std::tuple(QString(), CommitSearchType::ref, u"main"_s, QStringList{}),
        std::tuple(QString(), CommitSearchType::hash, u"main"_s, QStringList{})));

// --- Clone

class CloneGit : public testing::Test
{
protected:
    QTemporaryDir temp;
    NativeGitService git{realGit(), Preferences::shared()};

    QString destination() const { return temp.filePath(u"clone"_s); }
};

TEST_F(CloneGit, AnEmptyBareRepositoryGivesAnEntryWithoutHead)
{
    ASSERT_TRUE(temp.isValid());
    const TempRepo bare(TempRepo::Init::bare);

    const RepoEntry entry = git.cloneRepository(bare.path(), destination()).result();

    EXPECT_EQ(entry.path, destination());
    EXPECT_FALSE(entry.isBare);
    EXPECT_EQ(entry.headHash, std::nullopt);
    EXPECT_EQ(entry.currentBranch, u"main"_s);
    EXPECT_TRUE(QFileInfo(destination() + u"/.git"_s).isDir());
}

TEST_F(CloneGit, ABareRepositoryWithACommitGivesItsHead)
{
    ASSERT_TRUE(temp.isValid());
    TempRepo source;
    source.write(u"a.txt"_s, "hello\n");
    const QString head = source.commitAll(u"first"_s);
    const QString barePath = temp.filePath(u"origin.git"_s);
    ASSERT_EQ(TempRepo::runGit({u"clone"_s, u"-q"_s, u"--bare"_s, source.path(), barePath}, temp.path()).exitCode, 0);

    const RepoEntry entry = git.cloneRepository(barePath, destination()).result();

    EXPECT_EQ(entry.headHash, head);
    EXPECT_EQ(entry.currentBranch, u"main"_s);
    QFile file(destination() + u"/a.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "hello\n");
}

TEST_F(CloneGit, ADestinationWithFilesFailsAndKeepsThem)
{
    ASSERT_TRUE(temp.isValid());
    const TempRepo bare(TempRepo::Init::bare);
    ASSERT_TRUE(QDir().mkpath(destination()));
    QFile keep(destination() + u"/keep.txt"_s);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine\n");
    keep.close();

    RecordingLogSink sink;
    const GitServiceError error = gitFailure(git.cloneRepository(bare.path(), destination()));

    EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
    EXPECT_EQ(error.command(), u"clone"_s);
    EXPECT_TRUE(error.standardError().contains(u"already exists and is not an empty directory"_s))
        << error.standardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(destination() + u"/keep.txt"_s));
    EXPECT_TRUE(sink.lines(u"repo"_s).filter(u"open:"_s).isEmpty());
}

// --- Initialise

enum class AtPath { nothing, missingParents, emptyDirectory, plainFile };

struct InitCase
{
    const char *name;
    AtPath atPath;
    std::optional<QString> branch;
    std::optional<QString> currentBranch; // on success
    std::optional<QString> stderrPart;    // on failure: a piece of git's message
};

void PrintTo(const InitCase &row, std::ostream *os)
{
    *os << row.name;
}

class InitGit : public testing::TestWithParam<InitCase> {};

TEST_P(InitGit, MakesARepositoryOrGivesGitsError)
{
    const InitCase &row = GetParam();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QString path = temp.filePath(u"repo"_s);
    switch (row.atPath) {
    case AtPath::nothing:
        break;
    case AtPath::missingParents:
        path = temp.filePath(u"a/b/c"_s);
        break;
    case AtPath::emptyDirectory:
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    case AtPath::plainFile: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder\n");
        break;
    }
    }

    NativeGitService git(realGit(), Preferences::shared());
    QFuture<RepoEntry> result = git.initRepository(path, row.branch);

    if (row.stderrPart) {
        const GitServiceError error = gitFailure(result);
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.command(), u"init"_s);
        EXPECT_TRUE(error.standardError().contains(*row.stderrPart)) << error.standardError().toStdString();
        if (row.atPath == AtPath::plainFile) {
            EXPECT_TRUE(QFileInfo(path).isFile());
        }
        return;
    }
    const RepoEntry entry = result.result();
    EXPECT_EQ(entry.path, path);
    EXPECT_FALSE(entry.isBare);
    EXPECT_EQ(entry.headHash, std::nullopt);
    EXPECT_EQ(entry.currentBranch, row.currentBranch);
    EXPECT_EQ(entry.state, RepositoryState::clean);
    EXPECT_TRUE(QFileInfo(path + u"/.git"_s).isDir());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InitGit,
    testing::Values(
        InitCase{"missing parents, branch trunk", AtPath::missingParents, u"trunk"_s, u"trunk"_s, std::nullopt},
        InitCase{"nothing there, default branch", AtPath::nothing, std::nullopt, u"main"_s, std::nullopt},
        InitCase{"an empty directory", AtPath::emptyDirectory, std::nullopt, u"main"_s, std::nullopt},
        InitCase{"a plain file", AtPath::plainFile, std::nullopt, std::nullopt, u"Not a directory"_s},
        InitCase{"an empty branch", AtPath::emptyDirectory, QString(), std::nullopt,
                 u"invalid initial branch name"_s}),
    [](const testing::TestParamInfo<InitCase> &info) {
        QString name = QString::fromUtf8(info.param.name);
        name.replace(u' ', u'_').remove(u',');
        return name.toStdString();
    });

} // namespace
