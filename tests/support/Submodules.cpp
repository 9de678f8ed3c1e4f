/*
 * Creates nested repositories with real git commands and records them in a parent where asked.
 * Both submodule makers commit the parent first and then commit once more inside the submodule, so
 * the hash they return is newer than the one the parent records. A failing setup command throws,
 * while the commit check reports failure as false.
 */
#include "support/Submodules.h"

#include <QtCore/QDir>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace Submodules {

namespace {

QString runIn(const QString &folder, const QStringList &args)
{
    const TempRepo::Result result = TempRepo::runGit(args, folder);
    if (result.exitCode != 0)
        throw std::runtime_error("git " + args.join(u' ').toStdString() + ": " + result.err.toStdString());
    return QString::fromUtf8(result.out).trimmed();
}

// --allow-empty lets a commit be made with nothing staged, which the second commits and the nested
// repository rely on.
QString commitIn(const QString &folder, const QString &message)
{
    runIn(folder, {u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, message});
    return runIn(folder, {u"rev-parse"_s, u"HEAD"_s});
}

} // namespace

QString addInPlace(const TempRepo &parent, const QString &path)
{
    const QString folder = parent.filePath(path);
    QDir().mkpath(folder);
    runIn(folder, {u"init"_s, u"-q"_s});
    parent.write(path + u"/inner.txt"_s, "inner\n");
    runIn(folder, {u"add"_s, u"inner.txt"_s});
    // git needs a commit to record for the submodule, so this one must come before the add.
    commitIn(folder, u"inner first"_s);
    // The folder already holds a repository, so git adds it where it is instead of cloning. The
    // "./" marks the URL as relative.
    parent.git({u"submodule"_s, u"add"_s, u"-q"_s, u"./"_s + path, path});
    parent.git({u"commit"_s, u"-q"_s, u"-m"_s, u"add "_s + path});
    return commitIn(folder, u"inner second"_s);
}

QString addCloned(const TempRepo &parent, const TempRepo &source, const QString &path)
{
    source.write(u"source.txt"_s, "source\n");
    source.commitAll(u"source first"_s);
    // git refuses file transport for submodule clones by default; the -c option permits it for
    // this one command.
    parent.git({u"-c"_s, u"protocol.file.allow=always"_s, u"submodule"_s, u"add"_s, u"-q"_s, source.path(), path});
    parent.git({u"commit"_s, u"-q"_s, u"-m"_s, u"add "_s + path});
    return commitIn(parent.filePath(path), u"clone second"_s);
}

QString makeNested(const TempRepo &parent, const QString &path)
{
    const QString folder = parent.filePath(path);
    QDir().mkpath(folder);
    runIn(folder, {u"init"_s, u"-q"_s});
    return commitIn(folder, u"nested"_s);
}

bool holdsCommit(const TempRepo &parent, const QString &path, const QString &hash)
{
    // Uses runGit directly so that an unknown hash gives false instead of an exception. A tree or
    // an annotated tag also gives false, since the type must be exactly "commit".
    const TempRepo::Result result =
        TempRepo::runGit({u"cat-file"_s, u"-t"_s, hash}, parent.filePath(path));
    return result.exitCode == 0 && result.out.trimmed() == "commit";
}

} // namespace Submodules
