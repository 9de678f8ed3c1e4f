/*
 * Sets process-wide environment variables, writes a git configuration into a temporary home and
 * points the shared preferences there. Child processes inherit these variables, so git started by
 * a test sees the same identity and dates. The home folder has to be created first, since the
 * later paths are built from it.
 */
#include "support/TestEnvironment.h"

#include "Services/Preferences.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Owns the home folder, which is deleted when this static is destroyed at exit.
std::unique_ptr<QTemporaryDir> g_home;

} // namespace

namespace TestEnvironment {

void setUp()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/tovik-test-home-XXXXXX"_s);
    const QString home = g_home->path();
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + u"/.config"_s).toUtf8());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_AUTHOR_NAME", "Tovik Test");
    qputenv("GIT_AUTHOR_EMAIL", "test@tovik.invalid");
    qputenv("GIT_COMMITTER_NAME", "Tovik Test");
    qputenv("GIT_COMMITTER_EMAIL", "test@tovik.invalid");
    qputenv("GIT_AUTHOR_DATE", "2024-01-01T12:00:00+00:00");
    qputenv("GIT_COMMITTER_DATE", "2024-01-01T12:00:00+00:00");
    // Inherited values would point git at another repository, whatever folder it is started in.
    qunsetenv("GIT_DIR");
    qunsetenv("GIT_WORK_TREE");
    qunsetenv("TOVIK_LOG_PRIVATE");

    QFile config(home + u"/.gitconfig"_s);
    if (config.open(QIODevice::WriteOnly)) {
        config.write("[user]\n\tname = Tovik Test\n\temail = test@tovik.invalid\n"
                     "[init]\n\tdefaultBranch = main\n"
                     "[commit]\n\tgpgsign = false\n"
                     "[tag]\n\tgpgsign = false\n"
                     "[core]\n\tautocrlf = false\n"
                     "[advice]\n\tdetachedHead = false\n");
    }
    Preferences::setSharedFilePath(home + u"/.config/Tovik/Tovik.ini"_s);
}

QString homeDirectory()
{
    // Empty until setUp has run.
    return g_home ? g_home->path() : QString();
}

} // namespace TestEnvironment
