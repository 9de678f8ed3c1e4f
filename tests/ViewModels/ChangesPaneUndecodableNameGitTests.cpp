#include "ViewModels/ChangesPaneViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/RawNames.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// "bad<FF>utf8.txt": no UTF-8 reading of it names it.
const QByteArray badName("bad\xffutf8.txt");
// What that name reads as: a valid name of another file, which must never be touched for it.
const QString lookAlike = u"bad\uFFFDutf8.txt"_s;




struct RefusalCase
{
    const char *name;
    std::function<void(ChangesPaneViewModel &, const FileChange &)> act;
    QString toastStart;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class ChangesPaneUndecodableName : public testing::TestWithParam<RefusalCase>
{
protected:
    ChangesPaneUndecodableName()
    {
        repo.write(u"base.txt"_s, "base\n");
        repo.commitAll(u"base"_s);
        writeRaw(repo, badName, "mine\n");
        repo.write(lookAlike, "keep me\n");
        model = std::make_unique<ChangesPaneViewModel>(git, repo.entry());
        model->setToastManager(&toasts);
    }

    std::optional<FileChange> listed(const std::function<bool(const FileChange &)> &match) const
    {
        for (const FileChange &file : model->unstagedFiles() + model->stagedFiles()) {
            if (match(file))
                return file;
        }
        return std::nullopt;
    }

    TempRepo repo;
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    std::unique_ptr<ChangesPaneViewModel> model;
};

} // namespace

// An action on a file whose name is not UTF-8 is refused with the reason: it never reaches the
// file of the look-alike name, nor git under a name that matches nothing.
TEST_P(ChangesPaneUndecodableName, RefusesWithTheReasonAndTouchesNoOtherFile)
{
    QCoro::waitFor(model->refreshStatus());
    const std::optional<FileChange> bad = listed([](const FileChange &file) { return file.hasUndecodableName; });
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->path, lookAlike);
    const std::optional<FileChange> other =
        listed([](const FileChange &file) { return file.path == lookAlike && !file.hasUndecodableName; });
    ASSERT_TRUE(other.has_value());

    GetParam().act(*model, *bad);
    // Whatever the action started has ended and the lists are read again.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCoro::waitFor(model->refreshStatus());

    const QStringList toastTexts = toastMessages(toasts);
    ASSERT_EQ(toastTexts.size(), 1) << toastTexts.join(u" | "_s).toStdString();
    EXPECT_TRUE(toastTexts[0].startsWith(GetParam().toastStart)) << toastTexts[0].toStdString();
    EXPECT_TRUE(toastTexts[0].contains(u"is not valid UTF-8"_s)) << toastTexts[0].toStdString();
    EXPECT_EQ(repo.read(lookAlike), "keep me\n");
    EXPECT_TRUE(existsRaw(repo, badName));
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}), QString());
    EXPECT_FALSE(QFile::exists(repo.filePath(u".gitignore"_s)));
    EXPECT_TRUE(listed([](const FileChange &file) { return file.hasUndecodableName; }).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ChangesPaneUndecodableName,
    testing::Values(
        RefusalCase{"Stage", [](ChangesPaneViewModel &m, const FileChange &f) { m.stageFile(f); }, u"Stage failed: "_s},
        RefusalCase{"StageSelected",
                    [](ChangesPaneViewModel &m, const FileChange &f) { m.stageSelected({f}); }, u"Stage failed: "_s},
        RefusalCase{"Discard", [](ChangesPaneViewModel &m, const FileChange &f) { m.discardFile(f); },
                    u"Discard failed: "_s},
        RefusalCase{"Delete", [](ChangesPaneViewModel &m, const FileChange &f) { m.deleteFile(f); },
                    u"Failed to delete file: "_s},
        RefusalCase{"Ignore", [](ChangesPaneViewModel &m, const FileChange &f) { m.ignoreFile(f); },
                    u"Failed to update .gitignore: "_s},
        RefusalCase{"Stash", [](ChangesPaneViewModel &m, const FileChange &f) { m.stashFile(f); },
                    u"Stash failed: "_s}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// Discard All throws away what it can name and leaves the files it cannot, with the sentence
// that a refusal of one of them alone gives: one was untracked, one a staged new file.
TEST_F(ChangesPaneUndecodableName, DiscardAllLeavesTheFilesItCannotNameAndSaysWhy)
{
    const QByteArray secondBadName("new\xfe.txt");
    repo.git({u"add"_s, u"-A"_s});
    writeRaw(repo, secondBadName, "also mine\n");
    QCoro::waitFor(model->refreshStatus());

    model->discardAll();
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isDiscardingAll(); }));

    EXPECT_FALSE(QFile::exists(repo.filePath(lookAlike)));
    EXPECT_EQ(readRaw(repo, badName), QByteArray("mine\n"));
    EXPECT_EQ(readRaw(repo, secondBadName), QByteArray("also mine\n"));
    const QString reason = u" is not valid UTF-8, so it cannot be passed to git. Rename the file to act on it alone."_s;
    const QStringList either{u"Failed to discard 2 file(s): The name of “"_s + lookAlike + u"”"_s + reason,
                             u"Failed to discard 2 file(s): The name of “new\uFFFD.txt”"_s + reason};
    const QStringList toastTexts = toastMessages(toasts);
    ASSERT_EQ(toastTexts.size(), 1) << toastTexts.join(u" | "_s).toStdString();
    EXPECT_TRUE(either.contains(toastTexts[0])) << toastTexts[0].toStdString();
}

// Staging everything hands git no names, so the file is staged byte for byte.
TEST_F(ChangesPaneUndecodableName, StageAllStagesTheNameByteForByte)
{
    QCoro::waitFor(model->refreshStatus());
    model->stageAll();
    ASSERT_TRUE(serveEventsUntil([&] { return !repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}).isEmpty(); }));
    const QByteArray staged = repo.gitResult({u"diff"_s, u"--cached"_s, u"--name-only"_s, u"-z"_s}).out;
    EXPECT_TRUE(staged.split('\0').contains(badName)) << staged.toStdString();
    EXPECT_TRUE(toasts.toasts().isEmpty());
}
