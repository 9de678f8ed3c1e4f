/*
 * Checks how a path is mapped to the language used for it, with one table row per path and
 * expected result. The rows follow the order of the lookup: the last path component is taken
 * first, then the text after its last dot is compared as an extension, and the whole component is
 * tried as a known file name when no extension matched. What fits neither is unknown.
 */
#include "Models/SourceLanguage.h"

#include "support/SyntaxPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct PathCase
{
    QString path;
    // A path that fits nothing expects the value unknown, so the function answers for any row, the
    // empty path included.
    SourceLanguage language;
};

// Hands over to the overload for the path's text, so a failure names the path; the expected
// language shows in the comparison itself.
void PrintTo(const PathCase &row, std::ostream *os) { PrintTo(row.path, os); }

class SourceLanguageOfPath : public testing::TestWithParam<PathCase> {};

TEST_P(SourceLanguageOfPath, IsKnownFromTheLastComponent)
{
    // For "src.py/main.go" the component is "main.go" and the extension "go", so the dot in the
    // folder name plays no part.
    EXPECT_EQ(sourceLanguage(GetParam().path), GetParam().language);
}

// Some rows sit on the edge between the two lookups. In ".zsh" the leading dot counts, so "zsh" is
// an extension, while ".gitignore" has no known extension and matches as a whole name.
// "Dockerfile.prod" fits neither, since file names are compared whole. "README." has an empty
// extension, "src/" an empty last component, and "swift" has no dot, so it is not an extension.
// The trailing space in "a.swift " belongs to the extension and spoils it. A new extension or file
// name needs a row here, and must not change the unknown ones.
INSTANTIATE_TEST_SUITE_P(
    Rows, SourceLanguageOfPath,
    testing::Values(
        // The extension is compared in lower case, and whole.
        PathCase{u"App.SWIFT"_s, SourceLanguage::swift}, PathCase{u"X.Py"_s, SourceLanguage::python},
        PathCase{u"a.js"_s, SourceLanguage::javascript}, PathCase{u"a.mjs"_s, SourceLanguage::javascript},
        PathCase{u"a.cjs"_s, SourceLanguage::javascript}, PathCase{u"a.jsx"_s, SourceLanguage::javascript},
        PathCase{u"a.ts"_s, SourceLanguage::typescript}, PathCase{u"a.tsx"_s, SourceLanguage::typescript},
        PathCase{u"main.go"_s, SourceLanguage::go}, PathCase{u"lib.rs"_s, SourceLanguage::rust},
        PathCase{u"main.c"_s, SourceLanguage::c}, PathCase{u"defs.h"_s, SourceLanguage::c},
        PathCase{u"a.cpp"_s, SourceLanguage::cpp}, PathCase{u"a.cc"_s, SourceLanguage::cpp},
        PathCase{u"a.cxx"_s, SourceLanguage::cpp}, PathCase{u"a.hpp"_s, SourceLanguage::cpp},
        PathCase{u"a.hxx"_s, SourceLanguage::cpp}, PathCase{u"view.m"_s, SourceLanguage::cpp},
        PathCase{u"view.mm"_s, SourceLanguage::cpp}, PathCase{u"A.java"_s, SourceLanguage::java},
        PathCase{u"a.kt"_s, SourceLanguage::kotlin}, PathCase{u"build.kts"_s, SourceLanguage::kotlin},
        PathCase{u"a.dart"_s, SourceLanguage::dart}, PathCase{u"index.php"_s, SourceLanguage::php},
        PathCase{u"a.rb"_s, SourceLanguage::ruby}, PathCase{u"run.sh"_s, SourceLanguage::shell},
        PathCase{u"a.bash"_s, SourceLanguage::shell}, PathCase{u".zsh"_s, SourceLanguage::shell},
        PathCase{u"config.fish"_s, SourceLanguage::shell}, PathCase{u"q.sql"_s, SourceLanguage::sql},
        PathCase{u"index.html"_s, SourceLanguage::html}, PathCase{u"index.HTM"_s, SourceLanguage::html},
        PathCase{u"a.css"_s, SourceLanguage::css}, PathCase{u"a.scss"_s, SourceLanguage::css},
        PathCase{u"a.less"_s, SourceLanguage::css}, PathCase{u"a.yml"_s, SourceLanguage::yaml},
        PathCase{u"a.yaml"_s, SourceLanguage::yaml}, PathCase{u"package.json"_s, SourceLanguage::json},
        PathCase{u"Cargo.toml"_s, SourceLanguage::toml}, PathCase{u"README.md"_s, SourceLanguage::markdown},
        PathCase{u"a.markdown"_s, SourceLanguage::markdown},
        // Only the last dot counts.
        PathCase{u"archive.tar.gz"_s, SourceLanguage::unknown}, PathCase{u"min.js.map"_s, SourceLanguage::unknown},
        PathCase{u"a.d.ts"_s, SourceLanguage::typescript},
        // Known file names, in any case, when no extension matched.
        PathCase{u"Dockerfile"_s, SourceLanguage::dockerfile},
        PathCase{u"Containerfile"_s, SourceLanguage::dockerfile},
        PathCase{u"Makefile"_s, SourceLanguage::shell}, PathCase{u"GNUmakefile"_s, SourceLanguage::shell},
        PathCase{u".gitignore"_s, SourceLanguage::shell}, PathCase{u".env"_s, SourceLanguage::shell},
        // An extension always wins over a file name.
        PathCase{u"makefile.md"_s, SourceLanguage::markdown},
        PathCase{u"Dockerfile.prod"_s, SourceLanguage::unknown},
        PathCase{u".env.local"_s, SourceLanguage::unknown},
        // Only the last component counts, however the path looks before it.
        PathCase{u"tools/Dockerfile"_s, SourceLanguage::dockerfile},
        PathCase{u"/home/jo/repo/src/Makefile"_s, SourceLanguage::shell},
        PathCase{u"docs.md/notes"_s, SourceLanguage::unknown},
        PathCase{u"src.py/main.go"_s, SourceLanguage::go},
        PathCase{u"Dockerfile/x.txt"_s, SourceLanguage::unknown},
        // Nothing known.
        PathCase{u"notes.txt"_s, SourceLanguage::unknown}, PathCase{u"LICENSE"_s, SourceLanguage::unknown},
        PathCase{u"README."_s, SourceLanguage::unknown}, PathCase{u""_s, SourceLanguage::unknown},
        PathCase{u"swift"_s, SourceLanguage::unknown}, PathCase{u"a.swift "_s, SourceLanguage::unknown},
        PathCase{u"a.pyc"_s, SourceLanguage::unknown}, PathCase{u"src/"_s, SourceLanguage::unknown}));

} // namespace
