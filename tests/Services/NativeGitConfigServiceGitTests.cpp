/*
 * Checks reading, writing and removing git configuration keys through GitConfigProtocol. One set
 * of rules runs against both the service that starts real git and the in-memory FakeGitConfig, so
 * that tests relying on the fake rest on the same behaviour. The remaining tests need real git:
 * they read the written values back with git itself, separate local from global scope, and read
 * while the current folder is gone. An IsolatedGlobalConfig has to exist before the first access,
 * because it redirects git's global file through the environment.
 */
#include "Services/NativeGitConfigService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/FakeGitConfig.h"
#include "support/QtPrinters.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// The global configuration lives in a file of the test's own; the system one is off
// (GIT_CONFIG_NOSYSTEM=1 in the test environment).
class IsolatedGlobalConfig
{
public:
    // The former value is saved before the variable is overwritten. A separate flag is needed
    // because qgetenv returns an empty array both for an unset variable and for an empty one.
    IsolatedGlobalConfig()
        : m_previous(qgetenv("GIT_CONFIG_GLOBAL")), m_hadPrevious(qEnvironmentVariableIsSet("GIT_CONFIG_GLOBAL"))
    {
        qputenv("GIT_CONFIG_GLOBAL", path().toUtf8());
    }
    ~IsolatedGlobalConfig()
    {
        // An unset variable has to be removed again, not set to empty: git treats an empty
        // GIT_CONFIG_GLOBAL differently from none and would no longer use the user's own file.
        if (m_hadPrevious)
            qputenv("GIT_CONFIG_GLOBAL", m_previous);
        else
            qunsetenv("GIT_CONFIG_GLOBAL");
    }
    QString path() const { return m_dir.path() + u"/gitconfig"_s; }

private:
    // Declared first, since the constructor's body builds the path from it. The folder and the
    // configuration file in it are deleted with this object.
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Runs git the way a user would, to check what the service wrote.
QString gitConfigGet(const QStringList &args)
{
    // Runs in the temporary folder, so that the result does not depend on the repository the tests
    // were started in.
    const TempRepo::Result result = TempRepo::runGit(QStringList{u"config"_s} + args, QDir::tempPath());
    // A failure becomes text such as "<exit 1>", which shows the exit code in the failed
    // comparison. On success git's closing line break is kept, so expected values end in one.
    return result.exitCode == 0 ? QString::fromUtf8(result.out) : u"<exit %1>"_s.arg(result.exitCode);
}

std::shared_ptr<GitConfigProtocol> realConfig()
{
    return std::make_shared<NativeGitConfigService>(std::make_shared<SubprocessExecutor>(Preferences::shared()));
}

std::optional<QString> get(GitConfigProtocol &config, const QString &key)
{
    return config.get(key, GitConfigScope::global, std::nullopt).result();
}

void set(GitConfigProtocol &config, const QString &key, const QString &value)
{
    // Waiting also rethrows an error, so a write that fails ends the test here instead of showing
    // up later as a wrong value.
    config.set(key, value, GitConfigScope::global, std::nullopt).waitForFinished();
}

void unset(GitConfigProtocol &config, const QString &key)
{
    config.unset(key, GitConfigScope::global, std::nullopt).waitForFinished();
}

// --- The same rules from the real service and its in-memory double

struct Subject
{
    const char *name;
    // A factory rather than a ready object: each test gets a new instance, made only after its
    // global configuration has been redirected.
    std::function<std::shared_ptr<GitConfigProtocol>()> make;

    friend void PrintTo(const Subject &row, std::ostream *os) { *os << row.name; }
};

class GitConfigRules : public testing::TestWithParam<Subject>
{
protected:
    // Must stay above config, because members are initialised in this order and the service should
    // not exist before the redirection does.
    IsolatedGlobalConfig global;
    std::shared_ptr<GitConfigProtocol> config = GetParam().make();
};

TEST_P(GitConfigRules, AKeyThatIsNotSetIsAbsent)
{
    EXPECT_EQ(get(*config, u"user.name"_s), std::nullopt);
}

TEST_P(GitConfigRules, AnEmptyValueIsAbsent)
{
    set(*config, u"user.name"_s, QString());
    // Callers see no difference between a key set to nothing and a key that was never set.
    EXPECT_EQ(get(*config, u"user.name"_s), std::nullopt);
}

TEST_P(GitConfigRules, SpacesRoundTrip)
{
    set(*config, u"user.name"_s, u" v "_s);
    // Git drops unquoted spaces around a value in its file, so this holds only if they are quoted
    // on writing and not trimmed on reading.
    EXPECT_EQ(get(*config, u"user.name"_s), u" v "_s);
}

TEST_P(GitConfigRules, RemovingAKeyThatIsNotSetFailsAsConfig)
{
    try {
        unset(*config, u"user.signingkey"_s);
        FAIL() << "no error";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        // Only the start of the text is compared, which leaves each subject free to word the rest.
        EXPECT_TRUE(error.errorDescription().startsWith(u"git config failed: "_s))
            << error.errorDescription().toStdString();
    }
}

TEST_P(GitConfigRules, SetGetUnsetGet)
{
    set(*config, u"user.email"_s, u"ada@example.org"_s);
    EXPECT_EQ(get(*config, u"user.email"_s), u"ada@example.org"_s);
    unset(*config, u"user.email"_s);
    EXPECT_EQ(get(*config, u"user.email"_s), std::nullopt);
}

// The names become part of the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Subjects, GitConfigRules,
                         testing::Values(Subject{"git", realConfig},
                                         Subject{"inMemory", [] {
                                                     return std::make_shared<FakeGitConfig>();
                                                 }}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Real git only

TEST(NativeGitConfigServiceGit, WritesTheGlobalFileThatGitReads)
{
    IsolatedGlobalConfig global;
    const auto config = realConfig();
    set(*config, u"core.sshCommand"_s, u"ssh -i \"~/my key\" -o IdentitiesOnly=yes"_s);
    set(*config, u"commit.gpgsign"_s, u"true"_s);

    // The first key is read through --global and the second from the file by its path; together
    // they show that both lead to the same file. The quotes and the tilde have to come back
    // unchanged.
    EXPECT_EQ(gitConfigGet({u"--global"_s, u"core.sshCommand"_s}),
              u"ssh -i \"~/my key\" -o IdentitiesOnly=yes\n"_s);
    EXPECT_EQ(gitConfigGet({u"--file"_s, global.path(), u"commit.gpgsign"_s}), u"true\n"_s);
}

TEST(NativeGitConfigServiceGit, LocalScopeAddressesTheRepository)
{
    IsolatedGlobalConfig global;
    TempRepo repo;
    const auto config = realConfig();
    config->set(u"user.name"_s, u"Local"_s, GitConfigScope::local, repo.entry()).waitForFinished();

    EXPECT_EQ(config->get(u"user.name"_s, GitConfigScope::local, repo.entry()).result(), u"Local"_s);
    // The same key has to stay absent globally, which shows that the local write went to the
    // repository alone.
    EXPECT_EQ(get(*config, u"user.name"_s), std::nullopt);
    EXPECT_EQ(repo.git({u"config"_s, u"--local"_s, u"user.name"_s}), u"Local\n"_s);
}

// The settings read the global keys without a repository. When the folder the application was
// started in has been deleted, git could not start there; the value must still be read, or
// the settings would load empty fields and remove the user's name on their next Apply.
TEST(NativeGitConfigServiceGit, ReadsWhileTheCurrentFolderIsDeleted)
{
    IsolatedGlobalConfig global;
    const auto config = realConfig();
    set(*config, u"user.name"_s, u"Ada"_s);

    QTemporaryDir parent;
    ASSERT_TRUE(QDir(parent.path()).mkdir(u"gone"_s));
    const QString previous = QDir::currentPath();
    // Restores the current folder even when an assertion below returns early. Being declared after
    // parent, it is destroyed first, so the process has left the folder before that is removed.
    struct RestoreCurrentFolder
    {
        QString path;
        ~RestoreCurrentFolder() { QDir::setCurrent(path); }
    } restore{previous};
    ASSERT_TRUE(QDir::setCurrent(parent.path() + u"/gone"_s));
    // The folder is removed only after it has been entered, which leaves the process in a current
    // folder that no longer exists. The value was written earlier, so only the read is put to the
    // test.
    ASSERT_TRUE(QDir(parent.path()).rmdir(u"gone"_s));

    EXPECT_EQ(get(*config, u"user.name"_s), u"Ada"_s);
}

} // namespace
