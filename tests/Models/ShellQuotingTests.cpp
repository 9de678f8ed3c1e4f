/*
 * Checks that a path is quoted for the shell when it needs it and stays as it is when it holds
 * plain characters only. A table compares exact quoted texts, then a test lets git run a script
 * through its quoted path, to show that a real shell reads the quoting as intended.
 */
#include "Support/ShellQuoting.h"

#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct QuoteCase
{
    QString text;
    QString quoted;
};

void PrintTo(const QuoteCase &row, std::ostream *os) { *os << row.text.toStdString(); }

class ShellQuoting : public testing::TestWithParam<QuoteCase> {};

TEST_P(ShellQuoting, LeavesPlainWordsAndQuotesTheRest)
{
    EXPECT_EQ(shellQuoted(GetParam().text), GetParam().quoted);
}

// A single quote cannot stand inside single quotes, so a'b closes them, adds an escaped quote and
// opens them again: 'a'\''b'. Empty text becomes '' so that the shell still sees an argument.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShellQuoting,
    testing::Values(QuoteCase{u"/usr/bin/ssh"_s, u"/usr/bin/ssh"_s},
                    QuoteCase{u"/opt/a_b@c%d+e=f:g,h.i/-J9"_s, u"/opt/a_b@c%d+e=f:g,h.i/-J9"_s},
                    QuoteCase{u"/opt/my ssh/ssh"_s, u"'/opt/my ssh/ssh'"_s},
                    QuoteCase{u"/opt/a'b"_s, u"'/opt/a'\\''b'"_s},
                    QuoteCase{u"/tmp/ssh;touch x"_s, u"'/tmp/ssh;touch x'"_s},
                    QuoteCase{u"/tmp/$(id)`id`\"~*?"_s, u"'/tmp/$(id)`id`\"~*?'"_s},
                    QuoteCase{u"/tmp/a\nb"_s, u"'/tmp/a\nb'"_s},
                    QuoteCase{u"/tmp/café"_s, u"'/tmp/café'"_s},
                    QuoteCase{QString(), u"''"_s}));

// git runs core.sshCommand through the shell: the quoted path must start that very file, and
// nothing in its name may run.
TEST(ShellQuotingWithGit, AQuotedSshCommandRunsTheFileAndNothingInItsName)
{
    QTemporaryDir scripts;
    ASSERT_TRUE(QDir(scripts.path()).mkdir(u"my tools"_s));
    const QString marker = scripts.filePath(u"ran"_s);
    // Unquoted, the shell would split this at the space and run "touch pwned" after the semicolon.
    const QString script = scripts.filePath(u"my tools/ssh;touch pwned"_s);
    {
        // The inner scope closes the file before git starts it; Linux refuses to execute a file
        // that is still open for writing.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script leaves the marker as proof that it ran, then fails, so git gives up without
        // any connection being made.
        file.write("#!/bin/sh\n: > '" + marker.toUtf8() + "'\nexit 1\n");
    }
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    TempRepo repo;
    repo.git({u"config"_s, u"core.sshCommand"_s, shellQuoted(script)});
    const TempRepo::Result result = repo.gitResult({u"ls-remote"_s, u"ssh://example.invalid/x"_s});

    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(QFile::exists(marker)) << result.err.toStdString();
    // A relative touch writes to the directory the command runs in, so the repository and both
    // script folders are checked.
    EXPECT_FALSE(QFile::exists(repo.filePath(u"pwned"_s)));
    EXPECT_FALSE(QFile::exists(scripts.filePath(u"pwned"_s)));
    EXPECT_FALSE(QFile::exists(scripts.filePath(u"my tools/pwned"_s)));
}

} // namespace
