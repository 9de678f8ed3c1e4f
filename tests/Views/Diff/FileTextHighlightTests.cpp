/*
 * Checks how syntax colouring carries from one line to the next in a FileTextModel. Each case
 * joins its lines into one text held in memory, loads it with the language its path gives, and
 * flattens a row's tokens into one type per character so that single columns can be compared. One
 * table holds comments and strings that stay open over four lines; the other holds lines that
 * contain an opener or a quote yet must leave the next line unaffected. Rows are asked for out of
 * order or without the row above, so the result must not depend on an earlier query for that row.
 */
#include "Views/Diff/FileTextModel.h"

#include "support/SyntaxPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The type that colours each character of a row.
std::vector<SyntaxTokenType> typesOf(const FileTextModel &model, int row)
{
    // Starts as plain, so characters that no token covers still have a type and the result has one
    // entry per character of the line.
    std::vector<SyntaxTokenType> types(std::size_t(model.lineView(row).size()), SyntaxTokenType::plain);
    for (const LineTokenCache::Token &token : model.tokens(row)) {
        // A token covers start up to, but not including, start + length. The second bound keeps a
        // token that reaches past the line from writing outside the vector.
        for (quint32 i = token.start; i < token.start + token.length && i < types.size(); ++i)
            types[i] = token.type();
    }
    return types;
}

struct SpanCase
{
    const char *name;
    // Only picks the language; no file of this name is opened.
    QString path;
    // Exactly four lines. The first needs some text before the opener, because its first character
    // must have another type.
    QStringList lines;
    // What opens on the first line and closes on the last, and the type of what lies between.
    QString open;
    QString close;
    SyntaxTokenType type;
    // A keyword after the close on the last line; empty for a language without keywords.
    QString keyword;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpanCase. Failures then show the case's name.
void PrintTo(const SpanCase &c, std::ostream *os) { *os << c.name; }

class FileTextSpans : public testing::TestWithParam<SpanCase> {};

} // namespace

TEST_P(FileTextSpans, RunFromTheLineThatOpensThemToTheLineThatClosesThem)
{
    const SpanCase &c = GetParam();
    FileTextModel model;
    model.setLines(FileTextModel::Lines::index(c.lines.join(u'\n')), sourceLanguage(c.path));
    // The join adds no final line feed, so four lines give four rows and not a fifth, empty one.
    ASSERT_EQ(model.rowCount(), 4);

    // Asked for from the bottom up, as a view scrolled to the end asks.
    const std::vector<SyntaxTokenType> last = typesOf(model, 3);
    const qsizetype closeEnd = c.lines[3].indexOf(c.close) + c.close.size();
    for (qsizetype i = 0; i < closeEnd; ++i)
        EXPECT_EQ(last[std::size_t(i)], c.type) << "line 4, column " << i;
    if (!c.keyword.isEmpty()) {
        // Searched from closeEnd on, so the same word inside the span can't match. A missing
        // keyword gives -1, which the assertion stops before it is used as an index.
        const qsizetype at = c.lines[3].indexOf(c.keyword, closeEnd);
        ASSERT_GE(at, closeEnd);
        EXPECT_EQ(last[std::size_t(at)], SyntaxTokenType::keyword);
    }
    for (int row : {1, 2}) {
        for (const SyntaxTokenType type : typesOf(model, row))
            EXPECT_EQ(type, c.type) << "line " << row + 1;
    }
    const std::vector<SyntaxTokenType> first = typesOf(model, 0);
    const qsizetype openAt = c.lines[0].indexOf(c.open);
    ASSERT_GE(openAt, 0);
    // The opening mark counts as part of the span, as does the rest of its line: in the JavaScript
    // template case the ${x} is expected to be string too.
    for (qsizetype i = openAt; i < c.lines[0].size(); ++i)
        EXPECT_EQ(first[std::size_t(i)], c.type) << "line 1, column " << i;
    // The span must begin at its opener, not colour the whole line.
    EXPECT_NE(first[0], c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FileTextSpans,
    testing::Values(
        SpanCase{"c", u"a.c"_s, {u"int x = 1; /* open"_s, u"  int y = 2;"_s, u"  \"quoted\" 42"_s, u"closed */ return x;"_s},
                 u"/*"_s, u"*/"_s, SyntaxTokenType::comment, u"return"_s},
        SpanCase{"cpp", u"a.cpp"_s, {u"int x = 1; /* open"_s, u"  class Y;"_s, u"  42"_s, u"closed */ return x;"_s},
                 u"/*"_s, u"*/"_s, SyntaxTokenType::comment, u"return"_s},
        SpanCase{"java", u"A.java"_s, {u"int x = 1; /** open"_s, u" * public int y"_s, u" * 42"_s, u" */ return x;"_s},
                 u"/*"_s, u"*/"_s, SyntaxTokenType::comment, u"return"_s},
        SpanCase{"javascript", u"a.js"_s, {u"let x = 1; /* open"_s, u"let y = 2;"_s, u"'text'"_s, u"*/ return x;"_s},
                 u"/*"_s, u"*/"_s, SyntaxTokenType::comment, u"return"_s},
        SpanCase{"swift", u"a.swift"_s, {u"let x = 1 /* open"_s, u"let y = 2"_s, u"Type"_s, u"*/ return x"_s},
                 u"/*"_s, u"*/"_s, SyntaxTokenType::comment, u"return"_s},
        SpanCase{"go", u"a.go"_s, {u"x := 1 /* open"_s, u"var y = 2"_s, u"\"s\""_s, u"*/ return x"_s}, u"/*"_s, u"*/"_s,
                 SyntaxTokenType::comment, u"return"_s},
        SpanCase{"rust", u"a.rs"_s, {u"let x = 1; /* open"_s, u"let y = 2;"_s, u"Some"_s, u"*/ return x;"_s}, u"/*"_s,
                 u"*/"_s, SyntaxTokenType::comment, u"return"_s},
        SpanCase{"css", u"a.css"_s, {u"a { color: red; } /* open"_s, u"b { width: 2px; }"_s, u"\"x\""_s, u"*/ p { }"_s},
                 u"/*"_s, u"*/"_s, SyntaxTokenType::comment, QString()},
        SpanCase{"python string", u"a.py"_s, {u"x = \"\"\"open"_s, u"def y():"_s, u"  return 2"_s, u"end\"\"\" if x else y"_s},
                 u"\"\"\""_s, u"\"\"\""_s, SyntaxTokenType::string, u"if"_s},
        SpanCase{"python single quotes", u"a.py"_s, {u"x = '''open"_s, u"import y"_s, u"\"q\""_s, u"end''' or y"_s},
                 u"'''"_s, u"'''"_s, SyntaxTokenType::string, u"or"_s},
        SpanCase{"javascript template", u"a.js"_s, {u"let t = `open ${x}"_s, u"let y = 2;"_s, u"// not a comment"_s,
                                                    u"end`; return t;"_s},
                 u"`"_s, u"`"_s, SyntaxTokenType::string, u"return"_s},
        SpanCase{"go raw string", u"a.go"_s, {u"s := `open"_s, u"func y()"_s, u"/* not a comment"_s, u"end` + f(); return"_s},
                 u"`"_s, u"`"_s, SyntaxTokenType::string, u"return"_s},
        SpanCase{"swift multi-line string", u"a.swift"_s, {u"let s = \"\"\""_s, u"let y = 2"_s, u"\"quoted\" inside"_s,
                                                           u"  \"\"\"; return s"_s},
                 u"\"\"\""_s, u"\"\"\""_s, SyntaxTokenType::string, u"return"_s},
        SpanCase{"rust string", u"a.rs"_s, {u"let s = \"open"_s, u"let y = 2;"_s, u"fn"_s, u"end\"; return s;"_s},
                 u"\""_s, u"\""_s, SyntaxTokenType::string, u"return"_s}),
    [](const testing::TestParamInfo<SpanCase> &info) {
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique
        // within the suite: "swift multi-line string" becomes "swift_multi_line_string".
        QString name = QString::fromLatin1(info.param.name);
        name.replace(u' ', u'_').replace(u'-', u'_');
        return name.toStdString();
    });

struct ClosedCase
{
    const char *name;
    QString path;
    QStringList lines;
};

void PrintTo(const ClosedCase &c, std::ostream *os) { *os << c.name; }

class FileTextClosed : public testing::TestWithParam<ClosedCase> {};

TEST_P(FileTextClosed, LeavesNothingOpenForTheNextLine)
{
    const ClosedCase &c = GetParam();
    FileTextModel model;
    model.setLines(FileTextModel::Lines::index(c.lines.join(u'\n')), sourceLanguage(c.path));
    // The second line must not be empty, since at(0) throws when there is no character.
    const SyntaxTokenType start = typesOf(model, 1).at(0);
    EXPECT_NE(start, SyntaxTokenType::comment);
    EXPECT_NE(start, SyntaxTokenType::string);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FileTextClosed,
    testing::Values(ClosedCase{"comment closed on its line", u"a.c"_s, {u"int x; /* a */ int y;"_s, u"return x;"_s}},
                    ClosedCase{"opener inside a string", u"a.c"_s, {u"puts(\"/* no\");"_s, u"return 0;"_s}},
                    ClosedCase{"opener after a line comment", u"a.c"_s, {u"int x; // a /* b"_s, u"return x;"_s}},
                    ClosedCase{"escaped quote in a string", u"a.js"_s, {u"s = \"a\\\" /* b\";"_s, u"return s;"_s}},
                    ClosedCase{"rust lifetime", u"a.rs"_s, {u"fn f<'a>(x: &'a str) {}"_s, u"let y = 1;"_s}},
                    ClosedCase{"markdown path pattern", u"a.md"_s, {u"Match src/* files"_s, u"Then more text"_s}},
                    ClosedCase{"triple quotes on one line", u"a.py"_s, {u"x = \"\"\"doc\"\"\""_s, u"return x"_s}}),
    [](const testing::TestParamInfo<ClosedCase> &info) {
        // Only spaces are replaced, so a case name with a hyphen or other punctuation would need
        // another replacement.
        QString name = QString::fromLatin1(info.param.name);
        name.replace(u' ', u'_');
        return name.toStdString();
    });
