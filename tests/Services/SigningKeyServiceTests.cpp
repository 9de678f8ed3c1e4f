/*
 * Checks how SigningKeyService finds GPG and SSH signing keys, with small shell scripts taking the
 * place of gpg. FakeTools writes the scripts, listGPG hands their paths to the service as
 * candidates, and the returned list shows which candidate's answer was taken. A script that must
 * not run leaves a marker file if it does, which tells a skipped tool from a failed one. The
 * RunTool table drives runTool directly with single scripts. The SSH tests point the service at a
 * temporary home, except the one that checks the default home.
 */
#include "Services/SigningKeyService.h"

#include "support/QtPrinters.h"
#include "support/SigningKeyPrinters.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Shell scripts that stand in for gpg, in a private temporary folder.
class FakeTools
{
public:
    // Writes `body` after a "#!/bin/sh" line; `executable` false leaves mode 0644.
    QString write(const QString &name, const QByteArray &body, bool executable = true) const
    {
        const QString path = this->path(name);
        QFile file(path);
        // An empty path tells of a script that could not be written; no exception is thrown and no
        // test fails at this point.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write("#!/bin/sh\n" + body + '\n');
        file.close();
        // The mode is spelled out in full because setPermissions replaces the bits the file was
        // created with, so the result does not depend on the umask of the test run.
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (executable)
            mode |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        file.setPermissions(mode);
        return path;
    }

    // An empty name gives the folder itself with a trailing slash, which the tests use both to
    // create a subfolder and to pass a folder as a tool.
    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }
    // Quoted for the scripts.
    QByteArray shellPath(const QString &name) const { return "'" + path(name).toUtf8() + "'"; }
    bool exists(const QString &name) const { return QFileInfo::exists(path(name)); }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        // The marker text keeps a file that was never written apart from one that is empty, so a
        // script that did not run shows up in the failure message.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private:
    // The folder and its scripts are deleted with this object, so a FakeTools must outlive the
    // runs that use its paths.
    QTemporaryDir m_dir;
};

// gpg's colon listing of one key, printed by a script.
const QByteArray listing = "printf '%s\\n' 'sec:u:4096:1:ABCDEF0123456789:1600000000::::::scESC:::+:' "
                           "'fpr:::::::::0123456789ABCDEF0123456789ABCDEF01234567:' "
                           "'uid:u::::1600000000::4C1E::Ada Lovelace <ada@example.org>::::::::::0:'";
// What the listing above must turn into. The key id is the fifth field of the "sec" line and the
// name is the tenth field of the "uid" line; the longer fingerprint of the "fpr" line appears
// nowhere. The seventh "sec" field, the expiry, is empty, hence no expiry date.
const SigningKeyEntry adaKey{u"ABCDEF0123456789"_s, u"Ada Lovelace <ada@example.org>"_s,
                             u"ABCDEF0123456789"_s, SigningFormat::gpg, std::nullopt};

// Blocks until the service's future has its result. The default limit is generous so that a slow
// machine does not turn a healthy script into a timed-out one.
QList<SigningKeyEntry> listGPG(const QStringList &candidates,
                               std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    SigningKeyService::Options options;
    options.gpgCandidates = candidates;
    options.toolTimeout = timeout;
    return SigningKeyService(options).listGPGKeys().result();
}

// --- Listing GPG keys

TEST(ListGPGKeys, AskForSecretKeysInTheColonFormat)
{
    FakeTools tools;
    // The script writes its arguments one to a line before it prints the listing, so the check
    // below fixes their number, order and spelling.
    const QString gpg = tools.write(u"gpg"_s, "printf '%s\\n' \"$@\" > " + tools.shellPath(u"args"_s) + '\n' + listing);
    EXPECT_EQ(listGPG({gpg}), QList{adaKey});
    EXPECT_EQ(tools.read(u"args"_s), "--list-secret-keys\n--keyid-format=long\n--with-colons\n");
}

TEST(ListGPGKeys, AFailingCandidateGivesWayToTheNext)
{
    FakeTools tools;
    // This script prints a perfectly good listing and then fails, so the exit code has to outweigh
    // the output. Both scripts list the same key: what is shown is that the search survives the
    // failure.
    const QString failing = tools.write(u"failing"_s, listing + "\nexit 1");
    const QString good = tools.write(u"good"_s, listing);
    EXPECT_EQ(listGPG({failing, good}), QList{adaKey});
}

// gpg ran and holds no secret keys: that is the answer, and no later gpg is asked.
TEST(ListGPGKeys, AnEmptyAnswerEndsTheSearch)
{
    FakeTools tools;
    const QString empty = tools.write(u"empty"_s, "exit 0");
    const QString later = tools.write(u"later"_s, "touch " + tools.shellPath(u"later-ran"_s) + '\n' + listing);
    EXPECT_EQ(listGPG({empty, later}), QList<SigningKeyEntry>());
    EXPECT_FALSE(tools.exists(u"later-ran"_s));
}

TEST(ListGPGKeys, ACandidateThatIsNoExecutableFileIsNeverStarted)
{
    FakeTools tools;
    // If this file were run by mistake, its empty successful answer would end the search and the
    // good candidate would never be reached, so the list would give it away as well as the marker.
    const QString plain = tools.write(u"plain"_s, "touch " + tools.shellPath(u"plain-ran"_s) + "\nexit 0",
                                      /*executable=*/false);
    // The folder carries the owner's execute bit, so a check of that bit alone would take it for a
    // program.
    QDir(tools.path({})).mkdir(u"folder"_s);
    QFile::setPermissions(tools.path(u"folder"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString good = tools.write(u"good"_s, listing);

    EXPECT_EQ(listGPG({plain, tools.path(u"folder"_s), tools.path(u"missing"_s), good}), QList{adaKey});
    EXPECT_FALSE(tools.exists(u"plain-ran"_s));
}

TEST(ListGPGKeys, OutputThatIsNotUTF8GivesWayToTheNext)
{
    FakeTools tools;
    // Octal 351 is the byte E9, which in UTF-8 must be followed by continuation bytes; here a
    // newline follows. The lines before it are valid, so the test shows that one bad byte rejects
    // the whole output and not just its line.
    const QString latin1 = tools.write(u"latin1"_s, listing + "\nprintf 'uid:::::::::Caf\\351\\n'");
    const QString good = tools.write(u"good"_s, listing);
    EXPECT_EQ(listGPG({latin1, good}), QList{adaKey});
}

// A gpg stuck on a key-ring lock is given up on, and the next one is asked.
TEST(ListGPGKeys, ACandidateThatNeverEndsGivesWayToTheNext)
{
    FakeTools tools;
    // With exec the shell becomes the sleep, so there is one process to end and no child left
    // behind holding the output pipe.
    const QString stuck = tools.write(u"stuck"_s, "exec sleep 600");
    const QString good = tools.write(u"good"_s, listing);
    // The limit is short to keep the test quick, yet the good script has to finish within it too.
    EXPECT_EQ(listGPG({stuck, good}, std::chrono::seconds(2)), QList{adaKey});
}

TEST(ListGPGKeys, NothingFoundIsAnEmptyList)
{
    FakeTools tools;
    const QString failing = tools.write(u"failing"_s, "exit 2");
    EXPECT_EQ(listGPG({tools.path(u"missing"_s), failing}), QList<SigningKeyEntry>());
    EXPECT_EQ(listGPG({}), QList<SigningKeyEntry>());
}

TEST(SigningKeyService, LooksForGpgInTheUsualPlacesThenTheSystemOne)
{
    // The order matters, since the first candidate that gives a usable answer wins.
    EXPECT_EQ(SigningKeyService::Options{}.gpgCandidates,
              (QStringList{u"/usr/local/bin/gpg"_s, u"/opt/homebrew/bin/gpg"_s, u"/usr/bin/gpg"_s}));
}

// --- Running one tool

struct ToolCase
{
    const char *name;
    QByteArray body;
    // No value means the run failed; an empty string means it succeeded and printed nothing.
    std::optional<QString> output;

    // GoogleTest finds this by argument-dependent lookup and prints the row's name in messages
    // instead of its raw bytes.
    friend void PrintTo(const ToolCase &row, std::ostream *os) { *os << row.name; }
};

class RunTool : public testing::TestWithParam<ToolCase> {};

TEST_P(RunTool, GivesStandardOutputOfASuccessfulRun)
{
    // Set in the test process so that the environmentIsInherited row can print it back, and
    // removed at the end so that later tests do not see it.
    qputenv("TOVIK_TEST_TOOL_PROBE", "from the parent");
    FakeTools tools;
    const QString tool = tools.write(u"tool"_s, GetParam().body);
    // One argument holds a space and the other looks like an option; the argumentsArriveAsGiven
    // row brackets each to show that neither is split or swallowed.
    EXPECT_EQ(SigningKeyService::runTool(tool, {u"a b"_s, u"--c"_s}), GetParam().output);
    qunsetenv("TOVIK_TEST_TOOL_PROBE");
}

// The doubled backslashes leave octal escapes for the shell's printf: \303\251 are the two UTF-8
// bytes of "é", while \351 alone is incomplete. In the signal row $$ is the script's own process
// id. The warnings row writes 1 MiB to standard error, more than a Linux pipe holds by default (64
// KiB), so a runner that left that pipe unread would block the tool before it printed "ok".
INSTANTIATE_TEST_SUITE_P(
    Rows, RunTool,
    testing::Values(
        ToolCase{"output", "printf 'x\\ny\\n'", u"x\ny\n"_s},
        ToolCase{"argumentsArriveAsGiven", "printf '[%s]' \"$@\"", u"[a b][--c]"_s},
        ToolCase{"emptyOutputIsText", "exit 0", u""_s},
        ToolCase{"utf8", "printf 'caf\\303\\251'", u"café"_s},
        ToolCase{"nonZeroExitGivesNone", "printf x; exit 3", std::nullopt},
        ToolCase{"signalGivesNone", "printf x; kill -9 $$", std::nullopt},
        ToolCase{"invalidUTF8GivesNone", "printf 'caf\\351'", std::nullopt},
        ToolCase{"warningsAreDroppedAndNeverStallTheTool",
                 "head -c 1048576 /dev/zero >&2; printf ok", u"ok"_s},
        // A pipe that stays open would keep cat waiting for ever.
        ToolCase{"standardInputIsEmpty", "cat; printf done", u"done"_s},
        ToolCase{"environmentIsInherited", "printf '%s' \"$TOVIK_TEST_TOOL_PROBE\"",
                 u"from the parent"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RunToolStart, StartsNothingThatIsNotAnExecutableFile)
{
    FakeTools tools;
    const QString plain = tools.write(u"plain"_s, "touch " + tools.shellPath(u"ran"_s), false);
    EXPECT_EQ(SigningKeyService::runTool(plain, {}), std::nullopt);
    EXPECT_EQ(SigningKeyService::runTool(tools.path(u"missing"_s), {}), std::nullopt);
    // An empty name makes this the temporary folder itself, which exists but is no file.
    EXPECT_EQ(SigningKeyService::runTool(tools.path({}), {}), std::nullopt);
    EXPECT_FALSE(tools.exists(u"ran"_s));
}

// --- Listing SSH keys

QSet<QString> labels(const QList<SigningKeyEntry> &entries)
{
    // A set makes the comparison independent of the listing order but hides duplicates, so the
    // caller checks the size as well.
    QSet<QString> result;
    for (const SigningKeyEntry &entry : entries)
        result.insert(entry.label);
    return result;
}

QList<SigningKeyEntry> listSSH(const QString &home)
{
    SigningKeyService::Options options;
    options.homeDirectory = home;
    return SigningKeyService(options).listSSHKeys().result();
}

TEST(ListSSHKeys, ListsEveryNameEndingInPub)
{
    QTemporaryDir home;
    const QString ssh = home.path() + u"/.ssh"_s;
    // Creates .ssh and, inside it, a folder whose name ends in ".pub"; it is listed like a file,
    // because the name alone decides.
    ASSERT_TRUE(QDir().mkpath(ssh + u"/x.pub"_s));
    // Two of these four are expected in the list: "id_ed25519" lacks the ending, and "K.PUB" shows
    // that the ending is matched with its case.
    for (const QString &name : {u"id_ed25519.pub"_s, u"id_ed25519"_s, u".pub"_s, u"K.PUB"_s}) {
        QFile file(ssh + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A link to nowhere is listed by its name; nothing is opened or followed.
    ASSERT_TRUE(QFile::link(ssh + u"/missing-target"_s, ssh + u"/dangling.pub"_s));

    const QList<SigningKeyEntry> entries = listSSH(home.path());

    EXPECT_EQ(entries.size(), 4);
    // The empty label belongs to the file named just ".pub", which is also a hidden file and must
    // still be found.
    EXPECT_EQ(labels(entries), (QSet<QString>{u"id_ed25519"_s, QString(), u"x"_s, u"dangling"_s}));
    for (const SigningKeyEntry &entry : entries) {
        // Adding the ending to the label gives back the file name, for example "x" and "x.pub", so
        // the listing can be held against the entry built from that name.
        EXPECT_EQ(entry, SigningKeyService::sshKeyEntry(entry.label + u".pub"_s, ssh));
        EXPECT_EQ(entry.type, SigningFormat::ssh);
        EXPECT_EQ(entry.expires, std::nullopt);
    }
}

TEST(ListSSHKeys, NoFolderIsAnEmptyList)
{
    QTemporaryDir home;
    EXPECT_EQ(listSSH(home.path()), QList<SigningKeyEntry>());

    // A plain file where the folder should be must read as no keys, not as an error.
    QFile notAFolder(home.path() + u"/.ssh"_s);
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    EXPECT_EQ(listSSH(home.path()), QList<SigningKeyEntry>());
}

TEST(ListSSHKeys, DefaultsToTheUsersHome)
{
    // This test works in the home directory of whoever runs it, so it remembers whether .ssh was
    // there and removes the folder only if it was not.
    const QString ssh = QDir::homePath() + u"/.ssh"_s;
    const bool existed = QFileInfo::exists(ssh);
    QDir().mkpath(ssh);
    QFile key(ssh + u"/tovik_test_key.pub"_s);
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.close();

    const QList<SigningKeyEntry> entries = SigningKeyService().listSSHKeys().result();
    // Looks for its own key instead of comparing the whole list, as the real folder may hold
    // others.
    EXPECT_TRUE(entries.contains(SigningKeyService::sshKeyEntry(u"tovik_test_key.pub"_s, ssh)));

    key.remove();
    if (!existed)
        QDir().rmdir(ssh);
}

} // namespace
