/*
 * Asks NativeGitService which blobs are editable text and compares the verdicts with known
 * contents. The fixture stores blobs through TempRepo and sends the service's git calls through a
 * recording executor, so tests can check both the answers and what git was asked. Later tests use
 * a real SubprocessExecutor to show that large output is streamed, and that its pieces add up to
 * the collected output.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/RecordingGitExecutor.h"
#include "support/TempRepo.h"
#include "support/WaitForResult.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Blobs written straight into the object store, each by its content.
class BlobTextWithGit : public testing::Test
{
protected:
    // Stores the bytes without a commit and returns their object name. Equal contents give equal
    // names, whatever the file is called.
    QString blob(const QByteArray &bytes)
    {
        // A new file name per call keeps earlier blobs in the work tree, where commitAll can pick
        // them up.
        const QString name = u"blob-"_s + QString::number(++m_written);
        repo.write(name, bytes);
        return repo.git({u"hash-object"_s, u"-w"_s, u"--"_s, name}).trimmed();
    }

    TempRepo repo;
    // Must stay declared before `git`, which is constructed from it.
    std::shared_ptr<RecordingGitExecutor> executor = std::make_shared<RecordingGitExecutor>();
    NativeGitService git{executor, Preferences::shared()};

private:
    int m_written = 0;
};

} // namespace

TEST_F(BlobTextWithGit, TellsEachBlobInOneRun)
{
    // 27 bytes times 40000 is 1,080,000 bytes. The same text with one NUL at the end must turn
    // false, which shows that the verdict covers the blob to its last byte.
    const QByteArray longText = QByteArray("some text, line after line\n").repeated(40000);
    // Text here means valid UTF-8 without a NUL, and an empty blob qualifies. A lone 0xE9 is
    // Latin-1, and 0xE2 0x82 is a three-byte character cut short.
    const QHash<QString, bool> expected{
        {blob("plain\ntext\n"), true},
        {blob("\xEF\xBB\xBF" "with a byte-order mark\n"), true},
        {blob(""), true},
        {blob("caf\xC3\xA9 \xF0\x9F\x98\x80\n"), true},
        {blob(longText), true},
        {blob(longText + QByteArray("\0", 1)), false},
        {blob("caf\xE9\n"), false},
        {blob("cut \xE2\x82"), false},
        {blob(QByteArray("\x89PNG\r\n\x1A\n\0\0", 10)), false},
    };
    repo.commitAll(u"blobs"_s);
    // A tree exists in git but is no blob: it gets the verdict false, while a missing object gets
    // no entry.
    const QString tree = repo.git({u"rev-parse"_s, u"HEAD^{tree}"_s}).trimmed();
    QStringList asked = expected.keys();
    asked += tree;
    // A name git lacks is left out; so is anything that is no object name, which never reaches git.
    asked += {u"1111111111111111111111111111111111111111"_s, u"HEAD"_s, u"-h"_s, u"abc\ndef"_s, QString()};
    // A repeated name must reach git only once, as the input check below shows.
    asked += expected.keys().first();

    // The tree goes into a copy. `expected` stays unchanged, so its keys() come in the same order
    // when the input is checked.
    QHash<QString, bool> want = expected;
    want.insert(tree, false);
    EXPECT_EQ(waitForResult(git.blobsAreEditableText(repo.entry(), asked)), want);

    // Only the service uses this executor, so the git calls of the fixture do not show up here.
    ASSERT_EQ(executor->argumentLists(), (QList<QStringList>{{u"cat-file"_s, u"--batch"_s}}));
    QByteArray lines;
    // The absent name is well formed and is therefore sent; HEAD, -h, the two-line text and the
    // empty string are not.
    for (const QString &name : expected.keys() + QStringList{tree, u"1111111111111111111111111111111111111111"_s})
        lines += name.toLatin1() + '\n';
    EXPECT_EQ(executor->inputs().value(0), lines);
}

TEST_F(BlobTextWithGit, NothingToAskRunsNoGit)
{
    EXPECT_TRUE(waitForResult(git.blobsAreEditableText(repo.entry(), {})).isEmpty());
    // A list with nothing but unusable names behaves like an empty one.
    EXPECT_TRUE(waitForResult(git.blobsAreEditableText(repo.entry(), {u"HEAD"_s, u"x y"_s})).isEmpty());
    EXPECT_TRUE(executor->argumentLists().isEmpty());
}

// The blobs are read as git writes them, not collected: output far past the run's limit still
// gives its verdicts, where a collected read of one of them fails.
TEST_F(BlobTextWithGit, BlobsOfAnySizeAreCheckedWithoutCollectingThem)
{
    QTemporaryDir settings;
    Preferences preferences(settings.filePath(u"preferences.ini"_s));
    SubprocessExecutor::Options options;
    // 64 KiB against blobs of 1 MiB, sixteen times as much.
    options.standardOutputLimit = 64 * 1024;
    NativeGitService limited(std::make_shared<SubprocessExecutor>(std::nullopt, preferences, options), preferences);
    const QString text = blob(QByteArray("x").repeated(1024 * 1024));
    const QString binary = blob(QByteArray("y").repeated(1024 * 1024) + QByteArray("\0", 1));

    EXPECT_EQ(waitForResult(limited.blobsAreEditableText(repo.entry(), {text, binary})),
              (QHash<QString, bool>{{text, true}, {binary, false}}));
    // Proves that the limit is in force; without this the verdicts above could come from a
    // collected read.
    EXPECT_EQ(waitForGitError(limited.readBlobData(repo.entry(), text)).kind(), GitServiceError::Kind::commandFailed);
}

TEST_F(BlobTextWithGit, AFailedRunFailsTheCall)
{
    // A usable name is needed here, since without one no git would be run and nothing could fail.
    const QString text = blob("text\n");
    RepoEntry missing;
    missing.path = repo.path() + u"/missing"_s;
    const GitServiceError error = waitForGitError(git.blobsAreEditableText(missing, {text}));
    EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
}

// The pieces the runner hands over join to exactly what a collecting run returns.
TEST(SubprocessExecutorStreaming, PiecesJoinToTheWholeOutput)
{
    TempRepo repo;
    repo.write(u"big.txt"_s, QByteArray("0123456789abcdef\n").repeated(20000));
    repo.commitAll(u"big"_s);
    const QString blob = repo.git({u"rev-parse"_s, u"HEAD:big.txt"_s}).trimmed();
    SubprocessExecutor executor(Preferences::shared());
    // Asks for the same blob twice, by hash and by path. At 17 × 20000 = 340,000 bytes each, the
    // output exceeds 680,000 bytes.
    const QByteArray input = blob.toLatin1() + "\nHEAD:big.txt\n";
    const QStringList args{u"cat-file"_s, u"--batch"_s};

    QByteArray joined;
    int pieces = 0;
    executor.streamRawWithInput(args, repo.path(), input, [&](QByteArrayView piece) {
        joined += piece.toByteArray();
        ++pieces;
    });

    EXPECT_EQ(joined, executor.runRawWithInput(args, repo.path(), input));
    // With a single piece the comparison above would say nothing about joining.
    EXPECT_GT(pieces, 1);
}
