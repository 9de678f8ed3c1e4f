#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/RebaseAction.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A Continue that git refuses, as a user meets it: git redraws its "Rebasing (k/n)" progress in
// place with a carriage return and a clear-line code, or with a line of spaces when TERM is unset.
enum class Refusal { untrackedFileInTheWay, failingExec };

struct ContinueCase
{
    const char *name;
    Refusal refusal;
    std::optional<QByteArray> term;
    // The first line of git's words, as a terminal shows it.
    QString firstLine;
    // What git's first line holds to redraw it: a carriage return, and the clear-line code or
    // the spaces that follow it.
    QString clearing;

    friend void PrintTo(const ContinueCase &row, std::ostream *out) { *out << row.name; }
};

class RefusedContinueWithGit : public testing::TestWithParam<ContinueCase>
{
protected:
    RefusedContinueWithGit()
    {
        repo.git({u"config"_s, u"core.editor"_s, u"false"_s});
        for (const QString &name : {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s, u"d.txt"_s}) {
            repo.write(name, name.toUtf8() + "\n");
            repo.commitAll(name);
        }
    }

    // Stops at the commit of b.txt, with c.txt and d.txt still to come.
    void stopAtAnEdit(Refusal refusal)
    {
        if (refusal == Refusal::untrackedFileInTheWay) {
            RebasePlan plan{u"HEAD~3"_s, git.rebaseTodoList(repo.entry(), u"HEAD~3"_s).result()};
            ASSERT_EQ(plan.entries.size(), 3);
            plan.entries[0].action = RebaseAction::edit;
            const InteractiveRebaseResult stopped = git.interactiveRebase(repo.entry(), plan).result();
            ASSERT_TRUE(std::holds_alternative<InteractiveRebaseResult::EditStop>(stopped))
                << stopped.description().toStdString();
            repo.write(u"c.txt"_s, "in the way\n");
        } else {
            repo.git({u"-c"_s, u"sequence.editor=sed -i -e '1s/^pick/edit/' -e '1a exec false'"_s, u"rebase"_s,
                      u"-i"_s, u"HEAD~3"_s});
        }
    }

    TempRepo repo;
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
};

TEST_P(RefusedContinueWithGit, ShowsGitsWordsAsATerminalWouldAndLogsThemAsWritten)
{
    const ContinueCase &row = GetParam();
    stopAtAnEdit(row.refusal);
    ASSERT_FALSE(HasFatalFailure());
    ScopedEnvironmentVariable term("TERM", row.term);

    std::optional<GitServiceError> refusal;
    try {
        const InteractiveRebaseResult result = git.rebaseContinue(repo.entry()).result();
        FAIL() << "continued: " << result.description().toStdString();
    } catch (const GitServiceError &error) {
        refusal = error;
    }
    const QString written = refusal->standardError();
    const QString shown = refusal->errorDescription();

    // git did redraw its progress, so the case is the one a user meets.
    ASSERT_TRUE(written.startsWith(u"Rebasing ("_s)) << written.toStdString();
    ASSERT_TRUE(written.section(u'\n', 0, 0).contains(row.clearing)) << written.toStdString();

    EXPECT_EQ(shown.section(u'\n', 0, 0), u"git rebase failed: "_s + row.firstLine) << shown.toStdString();
    // The rest of git's message, whole.
    EXPECT_EQ(shown.section(u'\n', 1), written.section(u'\n', 1)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u'\r'));
    EXPECT_FALSE(shown.contains(u'\x1b'));
    EXPECT_EQ(refusal->logDescription(), u"git rebase failed: "_s + written);
}

const QString untrackedInTheWay = u"error: The following untracked working tree files would be overwritten by merge:"_s;

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedContinueWithGit,
    testing::Values(
        ContinueCase{"untrackedFileWithATerminal", Refusal::untrackedFileInTheWay, QByteArray("xterm"),
                     untrackedInTheWay, u"\r"_s},
        ContinueCase{"untrackedFileWithoutATerminal", Refusal::untrackedFileInTheWay, std::nullopt,
                     untrackedInTheWay, u"\r"_s},
        ContinueCase{"failingExecWithATerminal", Refusal::failingExec, QByteArray("xterm"),
                     u"Executing: false"_s, u"\r\x1b[K"_s},
        ContinueCase{"failingExecWithoutATerminal", Refusal::failingExec, std::nullopt, u"Executing: false"_s,
                     u"\r"_s + QString(40, u' ')}),
    [](const testing::TestParamInfo<ContinueCase> &info) { return std::string(info.param.name); });

} // namespace
