/*
 * Tests that a path counts as git only when it is an executable file whose run succeeds in time
 * and prints a git version line. The first half starts real processes: each test writes a shell
 * script, or names a system program, and passes its path to probe(), which waits for the answer.
 * The second half starts no process and gives strings straight to parseGitVersion, the step that
 * picks the version out of the output.
 */
#include "Services/ProcessGitBinaryProber.h"

#include "support/QtPrinters.h"
#include "support/ScriptFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

std::optional<QString> probe(const QString &path, std::chrono::milliseconds timeout = 10s)
{
    // result() blocks until the probe ends. The temporary prober lives until the end of this full
    // expression, so it outlasts the wait.
    return ProcessGitBinaryProber(timeout).probe(path).result();
}

struct ProbeCase
{
    const char *name;
    QByteArray body;
    // Empty when the run must count as no git.
    std::optional<QString> version;

    friend void PrintTo(const ProbeCase &row, std::ostream *os) { *os << row.name; }
};

} // namespace

// --- Running a candidate

class ProbeScript : public testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeScript, GivesTheVersionOfASuccessfulRun)
{
    ScriptFolder scripts;
    EXPECT_EQ(probe(scripts.write(u"git"_s, GetParam().body)), GetParam().version);
}

// The expected version is the last word of the line, hence "Git-145)" in vendorNote. In
// argumentsEchoed, $* joins the script's arguments with spaces, so a further argument after
// "--version" would show up in the result. largeOutput prints 1 MiB, more than a pipe usually
// holds, so the child can only finish if its output is read while it runs.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProbeScript,
    testing::Values(
        ProbeCase{"versionLine", "printf 'git version 2.39.2\\n'", u"2.39.2"_s},
        ProbeCase{"vendorNote", "printf 'git version 2.39.3 (Apple Git-145)\\n'", u"Git-145)"_s},
        // Asked with "--version" alone.
        ProbeCase{"argumentsEchoed", "printf 'git version %s' \"$*\"", u"--version"_s},
        ProbeCase{"exitOne", "printf 'git version 2.39.2\\n'; exit 1", std::nullopt},
        ProbeCase{"killedBySignal", "kill -9 $$", std::nullopt},
        // Only git's own first line makes a git: any other program that exits 0 is none.
        ProbeCase{"printsNothing", "exit 0", std::nullopt},
        ProbeCase{"anotherProgram", "printf 'ls (GNU coreutils) 9.1\\nWritten by someone\\n'", std::nullopt},
        ProbeCase{"versionWordLater", "printf 'not git version 2.39.2\\n'", std::nullopt},
        ProbeCase{"leadingBlankLine", "printf '\\n  git version 2.44.0\\n'", u"2.44.0"_s},
        ProbeCase{"invalidUTF8", "printf 'git version 2.39.2-caf\\351\\n'", std::nullopt},
        // A sequence cut off at the end is invalid too.
        ProbeCase{"cutSequence", "printf 'git version 2\\303'", std::nullopt},
        ProbeCase{"standardErrorIgnored", "printf 'warning\\n' >&2; printf 'git version 2.40.0'", u"2.40.0"_s},
        // Standard input is at its end: a child that reads it does not wait for ever.
        ProbeCase{"standardInputClosed", "cat; printf 'git version 2.41.0'", u"2.41.0"_s},
        ProbeCase{"largeOutput", "printf 'git version 9 '; head -c 1048576 /dev/zero | tr '\\0' a",
                  QString(1048576, u'a')}));

TEST(ProbeFile, StartsNothingThatIsNotAnExecutableFile)
{
    ScriptFolder scripts;
    // If this script ran, it would create "ran", so the absence of that file at the end shows that
    // nothing was started.
    const QString plain = scripts.write(u"plain"_s, "touch " + scripts.shellPath(u"ran"_s), /*executable=*/false);
    // A folder normally has execute permission too, so a check of the permission alone would let
    // it through.
    QDir().mkdir(scripts.path(u"folder"_s));

    EXPECT_EQ(probe(plain), std::nullopt);
    EXPECT_EQ(probe(scripts.path(u"folder"_s)), std::nullopt);
    EXPECT_EQ(probe(scripts.path(u"missing"_s)), std::nullopt);
    EXPECT_FALSE(scripts.exists(u"ran"_s));
}

// A file that never ends is killed and counts as no git.
TEST(ProbeFile, AChildThatNeverEndsIsNoGit)
{
    ScriptFolder scripts;
    // The version line is printed before the wait, so only the timeout can make this no git. exec
    // puts sleep in the shell's own process, so no separate child is left when that process is
    // killed.
    const QString stuck = scripts.write(u"stuck"_s, "printf 'git version 2.39.2\\n'; exec sleep 600");
    EXPECT_EQ(probe(stuck, 200ms), std::nullopt);
}

// A program that answers "--version" with its own version is still no git.
TEST(ProbeFile, TheSystemListProgramIsNoGit)
{
    if (!QFileInfo(u"/bin/ls"_s).isExecutable())
        GTEST_SKIP() << "no /bin/ls";
    EXPECT_EQ(probe(u"/bin/ls"_s), std::nullopt);
}

TEST(ProbeFile, TheSystemGitAnswersWithItsVersion)
{
    if (!QFileInfo(u"/usr/bin/git"_s).isExecutable())
        GTEST_SKIP() << "no /usr/bin/git";
    const std::optional<QString> version = probe(u"/usr/bin/git"_s);
    // Stops the test on an empty result, which the next line must not dereference.
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->front().isDigit()) << version->toStdString();
}

// --- Reading the version

struct VersionCase
{
    QString output;
    QString version;

    // The quotes make an empty or blank output visible in the test's messages.
    friend void PrintTo(const VersionCase &row, std::ostream *os) { *os << '"' << row.output.toStdString() << '"'; }
};

class ParseGitVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(ParseGitVersion, IsTheLastSpaceSeparatedWord)
{
    // Unlike probe(), the parser does not ask whether git wrote the text: a bare "2.39.2" comes
    // back as it is.
    EXPECT_EQ(ProcessGitBinaryProber::parseGitVersion(GetParam().output), GetParam().version);
}

// White space around the whole output is dropped first, so empty and blank outputs give an empty
// string. In "git  version  2" the doubled spaces only add empty pieces before the last one, "2".
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseGitVersion,
    testing::Values(VersionCase{u"git version 2.39.2\n"_s, u"2.39.2"_s},
                    VersionCase{u"git version 2.39.3 (Apple Git-145)\n"_s, u"Git-145)"_s},
                    VersionCase{u"\r\n  git version 2.43.0.windows.1 \t\r\n"_s, u"2.43.0.windows.1"_s},
                    VersionCase{u""_s, u""_s}, VersionCase{u" \n "_s, u""_s},
                    VersionCase{u"2.39.2"_s, u"2.39.2"_s},
                    // Split at single spaces only: a tab does not separate words.
                    VersionCase{u"git version\t2.39.2"_s, u"version\t2.39.2"_s},
                    VersionCase{u"git  version  2"_s, u"2"_s},
                    VersionCase{u"first line 1\nsecond line 2\n"_s, u"2"_s}));
