#include "Services/NativeGitService.h"

#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/TempRepo.h"

#include <QtCore/QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Messages of commits, tags and stashes reach git whole and unchanged, whatever their length and
// whichever characters they hold: one argument may not exceed 128 KiB.

namespace {

// About 1 MiB of lines under a subject.
QString longMessage()
{
    QString message = u"A long message\n\n"_s;
    for (int i = 0; message.size() < 1024 * 1024; ++i)
        message += u"Line %1 of a message far longer than any argument may be.\n"_s.arg(QString::number(i).rightJustified(6, u'0'));
    return message;
}

// A character of each plane that has printable ones (0, 1, 2, 3 and 14) and of the two private
// planes, around a plain body.
QString everyPlaneMessage()
{
    QString message = u"Planes: \u00e9 \u4e2d"_s;
    for (const char32_t c : {U'\U0001F600', U'\U00020000', U'\U00030000', U'\U000E0100', U'\U000F0000', U'\U00100000'})
        message += u' ' + QString::fromUcs4(&c, 1);
    return message + u"\n\nBody with \u00fcmlauts, \U0001D11E and \u200b.\n"_s;
}

struct MessageCase
{
    const char *name;
    QString message;
};

void PrintTo(const MessageCase &row, std::ostream *os) { *os << row.name; }

class Messages : public testing::TestWithParam<MessageCase>
{
protected:
    void SetUp() override
    {
        repo.write(u"a.txt"_s, "one\n");
        repo.commitAll(u"base"_s);
        entry = repo.entry();
    }

    // `--format=%B` ends the message with one more line break.
    QByteArray readBack(const QString &revision) const
    {
        QByteArray body = repo.git({u"log"_s, u"-1"_s, u"--format=%B"_s, revision}).toUtf8();
        body.chop(1);
        return body;
    }

    TempRepo repo;
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    RepoEntry entry;
};

TEST_P(Messages, ACommitKeepsItsMessage)
{
    repo.write(u"a.txt"_s, "two\n");
    repo.git({u"add"_s, u"a.txt"_s});
    const CommitEntry made = git.commit(entry, GetParam().message).result();
    EXPECT_EQ(made.hash, repo.head());
    EXPECT_EQ(readBack(u"HEAD"_s), GetParam().message.toUtf8());

    git.amendCommit(entry, GetParam().message + u"Amended.\n"_s).waitForFinished();
    EXPECT_EQ(readBack(u"HEAD"_s), (GetParam().message + u"Amended.\n"_s).toUtf8());
}

TEST_P(Messages, AnAnnotatedTagKeepsItsMessage)
{
    git.createTag(entry, u"v1"_s, std::nullopt, GetParam().message).waitForFinished();
    EXPECT_EQ(repo.git({u"cat-file"_s, u"-t"_s, u"v1"_s}), u"tag\n"_s);
    EXPECT_EQ(repo.git({u"for-each-ref"_s, u"--format=%(contents)"_s, u"refs/tags/v1"_s}).toUtf8(),
              GetParam().message.toUtf8() + '\n');
}

TEST_P(Messages, AStashKeepsItsMessageAndItsChanges)
{
    repo.write(u"a.txt"_s, "older\n");
    repo.git({u"stash"_s, u"push"_s, u"-q"_s, u"-m"_s, u"older"_s});
    for (const bool includeUntracked : {false, true}) {
        SCOPED_TRACE(includeUntracked ? "with untracked files" : "tracked only");
        repo.write(u"a.txt"_s, "stashed\n");
        repo.write(u"new.txt"_s, "untracked\n");
        git.stashSave(entry, GetParam().message, includeUntracked).waitForFinished();

        // git words a stash's commit "On <branch>: <message>".
        EXPECT_EQ(readBack(u"stash@{0}"_s), "On main: " + GetParam().message.toUtf8());
        EXPECT_EQ(repo.read(u"a.txt"_s), "one\n");
        EXPECT_EQ(QFile::exists(repo.filePath(u"new.txt"_s)), !includeUntracked);
        // One entry for the new stash, above the older one.
        const QStringList subjects =
            repo.git({u"stash"_s, u"list"_s, u"--format=%s"_s}).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(subjects.size(), 2);
        EXPECT_EQ(subjects.last(), u"On main: older"_s);

        repo.git({u"stash"_s, u"pop"_s, u"-q"_s});
        EXPECT_EQ(repo.read(u"a.txt"_s), "stashed\n");
        EXPECT_TRUE(QFile::exists(repo.filePath(u"new.txt"_s)));
        repo.git({u"checkout"_s, u"--"_s, u"a.txt"_s});
        repo.remove(u"new.txt"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Messages,
                         testing::Values(MessageCase{"oneMebibyte", longMessage()},
                                         MessageCase{"everyUnicodePlane", everyPlaneMessage()}),
                         [](const testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.name); });

} // namespace
