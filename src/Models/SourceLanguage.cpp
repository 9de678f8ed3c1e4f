#include "Models/SourceLanguage.h"

#include <QtCore/QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// First equal entry wins; the order matters only for readers, as no extension appears twice.
constexpr std::pair<QStringView, SourceLanguage> extensions[] = {
    {u"swift", SourceLanguage::swift},
    {u"py", SourceLanguage::python},
    {u"js", SourceLanguage::javascript},
    {u"jsx", SourceLanguage::javascript},
    {u"mjs", SourceLanguage::javascript},
    {u"cjs", SourceLanguage::javascript},
    {u"ts", SourceLanguage::typescript},
    {u"tsx", SourceLanguage::typescript},
    {u"go", SourceLanguage::go},
    {u"rs", SourceLanguage::rust},
    {u"c", SourceLanguage::c},
    {u"h", SourceLanguage::c},
    // Objective-C sources are coloured as C++: the two share their comments, strings and
    // directives, and C++'s keywords cover most of what such files use.
    {u"cpp", SourceLanguage::cpp},
    {u"cc", SourceLanguage::cpp},
    {u"cxx", SourceLanguage::cpp},
    {u"hpp", SourceLanguage::cpp},
    {u"hxx", SourceLanguage::cpp},
    {u"mm", SourceLanguage::cpp},
    {u"m", SourceLanguage::cpp},
    {u"java", SourceLanguage::java},
    {u"kt", SourceLanguage::kotlin},
    {u"kts", SourceLanguage::kotlin},
    {u"dart", SourceLanguage::dart},
    {u"php", SourceLanguage::php},
    {u"rb", SourceLanguage::ruby},
    {u"sh", SourceLanguage::shell},
    {u"bash", SourceLanguage::shell},
    {u"zsh", SourceLanguage::shell},
    {u"fish", SourceLanguage::shell},
    {u"sql", SourceLanguage::sql},
    {u"html", SourceLanguage::html},
    {u"htm", SourceLanguage::html},
    {u"css", SourceLanguage::css},
    {u"scss", SourceLanguage::css},
    {u"less", SourceLanguage::css},
    {u"yml", SourceLanguage::yaml},
    {u"yaml", SourceLanguage::yaml},
    {u"json", SourceLanguage::json},
    {u"toml", SourceLanguage::toml},
    {u"md", SourceLanguage::markdown},
    {u"markdown", SourceLanguage::markdown},
};

// Makefiles, ignore files and environment files read well enough as shell.
constexpr std::pair<QStringView, SourceLanguage> fileNames[] = {
    {u"dockerfile", SourceLanguage::dockerfile},
    {u"containerfile", SourceLanguage::dockerfile},
    {u"makefile", SourceLanguage::shell},
    {u"gnumakefile", SourceLanguage::shell},
    {u".gitignore", SourceLanguage::shell},
    {u".env", SourceLanguage::shell},
};

} // namespace

SourceLanguage sourceLanguage(const QString &path)
{
    const QFileInfo info(path);
    const QString extension = info.suffix().toLower();
    for (const auto &[known, language] : extensions) {
        if (extension == known)
            return language;
    }
    const QString name = info.fileName().toLower();
    for (const auto &[known, language] : fileNames) {
        if (name == known)
            return language;
    }
    return SourceLanguage::unknown;
}
