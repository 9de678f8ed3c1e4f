/*
 * Checks which parts of a text SyntaxHighlighter colours, with which token type and in which
 * order, and how its cache of compiled patterns grows. Parameterised tables turn tokens into the
 * text they cover and compare them with expected rows: small texts in order of acceptance, one
 * shared probe per language by position, and the keyword lists word by word. Further tests read
 * the rules themselves, feed in very long and randomly built texts, and compare the outcome with a
 * simple second implementation that uses the same rules and cache. The cache outlives each test,
 * so its tests measure growth from a count taken first, and those that add entries use patterns
 * new to the process.
 */
#include "Services/SyntaxHighlighter.h"

#include "support/SyntaxPrinters.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <random>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Token = SyntaxHighlighter::Token;
using T = SyntaxTokenType;
using L = SourceLanguage;

// A token as the text it covers, which reads better in a table than positions do.
struct Span
{
    // Position is lost here: two tokens with the same text and type compare equal wherever they
    // stand, so only the order within a list tells them apart.
    QString text;
    SyntaxTokenType type;
    friend bool operator==(const Span &, const Span &) = default;
};

// googletest finds this overload through the argument's namespace, so it has to stay beside Span.
// Without it a failed comparison would show the struct's raw bytes instead of readable text and
// type.
void PrintTo(const Span &span, std::ostream *os)
{
    PrintTo(span.text, os);
    *os << ' ';
    PrintTo(span.type, os);
}

// Keeps the order of the tokens it is given. QString::mid clips a range that runs past the end, so
// a token outside the text would show up here as a shorter span and not as a crash;
// NeverOverlapAndStayInsideTheText tests the bounds themselves.
QList<Span> spans(const QString &text, const QList<Token> &tokens)
{
    QList<Span> result;
    for (const Token &token : tokens)
        result.append({text.mid(token.start, token.length), token.type});
    return result;
}

QList<Span> spansOf(const QString &text, SourceLanguage language)
{
    return spans(text, SyntaxHighlighter::tokens(text, language));
}

// By position rather than in the order of acceptance.
QList<Span> spansByPosition(const QString &text, SourceLanguage language)
{
    QList<Token> tokens = SyntaxHighlighter::tokens(text, language);
    // Accepted tokens do not overlap and are not empty, so no two share a start and the unstable
    // std::sort still gives one definite order.
    std::sort(tokens.begin(), tokens.end(), [](const Token &a, const Token &b) { return a.start < b.start; });
    return spans(text, tokens);
}

// Kept by hand: a language added to the enum is missed by the loops over this array until it is
// listed here too. The per-language tables below have rows of their own and do not read it.
constexpr L allLanguages[] = {L::swift, L::python, L::javascript, L::typescript, L::go,       L::rust,
                              L::c,     L::cpp,    L::java,       L::ruby,       L::kotlin,   L::dart,
                              L::php,   L::shell,  L::sql,        L::html,       L::css,      L::yaml,
                              L::json,  L::toml,   L::markdown,   L::dockerfile, L::unknown};

// ---------------------------------------------------------------------------------------------
// Tokens of small texts, in the order they were accepted.

struct TokenCase
{
    QString text;
    SourceLanguage language;
    // In order of acceptance: all tokens of an earlier rule come before those of a later one, and
    // within one rule they run from left to right.
    QList<Span> expected;
};

// Names the row by its input alone; the expected spans are already printed by the comparison when
// it fails.
void PrintTo(const TokenCase &row, std::ostream *os)
{
    PrintTo(row.language, os);
    *os << ' ';
    PrintTo(row.text, os);
}

// A named fixture is needed only to tie the TEST_P body to its rows; it holds no state.
class TokensOfText : public testing::TestWithParam<TokenCase> {};

// The comparison is exact, so a surplus token, a missing one or a changed rule order fails the row
// just as a wrong type does.
TEST_P(TokensOfText, AreAcceptedRuleByRuleWithoutOverlap)
{
    EXPECT_EQ(spansOf(GetParam().text, GetParam().language), GetParam().expected);
}

// Rows list spans by rule, not by place. In "#define MAX 10" the number rule runs before the
// directive and type rules, so "10" comes first though it stands last. In the TypeScript template
// row the double-quoted rule claims "c" before the backtick rule runs; the whole template then
// overlaps it and is dropped, leaving one span. An empty list means that the text stays entirely
// plain, as with "x1", where the digit is inside a word, or an unclosed block comment.
INSTANTIATE_TEST_SUITE_P(
    Rows, TokensOfText,
    testing::Values(
        // The comment rule runs first and claims the slashes inside the literal; the string's
        // match then touches a claimed character and is dropped, so `"a` stays plain.
        TokenCase{u"let s = \"a//b\""_s, L::swift, {{u"//b\""_s, T::comment}, {u"let"_s, T::keyword}}},
        // The directive claims the whole word before the keyword rule could.
        TokenCase{u"#include <stdio.h>"_s, L::c, {{u"#include"_s, T::directive}}},
        TokenCase{u"#define MAX 10"_s, L::cpp,
                  {{u"10"_s, T::number}, {u"#define"_s, T::directive}, {u"MAX"_s, T::type}}},
        TokenCase{u"select Name from T"_s, L::sql,
                  {{u"select"_s, T::keyword}, {u"from"_s, T::keyword}, {u"Name"_s, T::type}, {u"T"_s, T::type}}},
        TokenCase{u"SELECT Name FROM T"_s, L::sql,
                  {{u"SELECT"_s, T::keyword}, {u"FROM"_s, T::keyword}, {u"Name"_s, T::type}, {u"T"_s, T::type}}},
        TokenCase{u"Select Name From T"_s, L::sql,
                  {{u"Select"_s, T::keyword}, {u"From"_s, T::keyword}, {u"Name"_s, T::type}, {u"T"_s, T::type}}},
        // Case matters everywhere else.
        TokenCase{u"Let x"_s, L::swift, {{u"Let"_s, T::type}}},
        TokenCase{u"SELECT x"_s, L::go, {{u"SELECT"_s, T::type}}},
        // Numbers.
        TokenCase{u"1.2.3"_s, L::swift, {{u"1.2"_s, T::number}, {u"3"_s, T::number}}},
        TokenCase{u"x1"_s, L::swift, {}},
        TokenCase{u"0x1F"_s, L::swift, {{u"0x1F"_s, T::number}}},
        TokenCase{u"0b1010"_s, L::swift, {{u"0b1010"_s, T::number}}},
        TokenCase{u"1_000"_s, L::swift, {{u"1_000"_s, T::number}}},
        TokenCase{u"6.02e23"_s, L::swift, {{u"6.02e23"_s, T::number}}},
        TokenCase{u"a[12] = -3.5"_s, L::c, {{u"12"_s, T::number}, {u"3.5"_s, T::number}}},
        // Whole words only, with Unicode letters counting as word characters.
        TokenCase{u"letter = lets"_s, L::swift, {}},
        TokenCase{u"élet Ölet"_s, L::swift, {}},
        TokenCase{u"x = résumé2"_s, L::python, {}},
        TokenCase{u"selected"_s, L::sql, {}},
        // A block comment needs both delimiters, and may span lines.
        TokenCase{u"/* open"_s, L::c, {}},
        TokenCase{u"a /* one\ntwo */ b /* three */"_s, L::go,
                  {{u"/* one\ntwo */"_s, T::comment}, {u"/* three */"_s, T::comment}}},
        TokenCase{u"=begin\nif x\n=end\nputs 1"_s, L::ruby,
                  {{u"=begin\nif x\n=end"_s, T::comment}, {u"1"_s, T::number}, {u"puts"_s, T::keyword}}},
        TokenCase{u"<p>Hi <!-- note\n1 --></p>"_s, L::html,
                  {{u"<!-- note\n1 -->"_s, T::comment}, {u"Hi"_s, T::type}}},
        // Each line comment runs to the end of its own line.
        TokenCase{u"// a\nlet b // c"_s, L::swift,
                  {{u"// a"_s, T::comment}, {u"// c"_s, T::comment}, {u"let"_s, T::keyword}}},
        TokenCase{u"x = 1 -- note\nSELECT"_s, L::sql,
                  {{u"-- note"_s, T::comment}, {u"1"_s, T::number}, {u"SELECT"_s, T::keyword}}},
        // Strings: escapes, line ends inside, no end.
        TokenCase{u"\"a\\\"b\" + \"c\""_s, L::swift, {{u"\"a\\\"b\""_s, T::string}, {u"\"c\""_s, T::string}}},
        TokenCase{u"'it\\'s' \"\\\\\""_s, L::python, {{u"\"\\\\\""_s, T::string}, {u"'it\\'s'"_s, T::string}}},
        TokenCase{u"\"one\ntwo\""_s, L::go, {{u"\"one\ntwo\""_s, T::string}}},
        TokenCase{u"\"open"_s, L::go, {}},
        TokenCase{u"s = `a ${b} \"c\"`"_s, L::typescript, {{u"\"c\""_s, T::string}}},
        TokenCase{u"s = `x` + 'y'"_s, L::javascript, {{u"'y'"_s, T::string}, {u"`x`"_s, T::string}}},
        TokenCase{u"c = 'x'"_s, L::c, {}},
        // Attributes and decorators.
        TokenCase{u"#[derive(Debug)]"_s, L::rust, {{u"#[derive(Debug)]"_s, T::directive}}},
        TokenCase{u"#![allow(dead_code)]"_s, L::rust, {{u"#![allow(dead_code)]"_s, T::directive}}},
        TokenCase{u"@MainActor #if DEBUG"_s, L::swift,
                  {{u"#if"_s, T::directive}, {u"@MainActor"_s, T::directive}, {u"DEBUG"_s, T::type}}},
        TokenCase{u"@Override"_s, L::java, {{u"@Override"_s, T::directive}}},
        TokenCase{u"@Component"_s, L::javascript, {{u"Component"_s, T::type}}},
        // Dart and PHP have comments, both string kinds, numbers and type names, but no keywords.
        TokenCase{u"final s = 'a' + \"b\"; // c\nclass A { int n = 1; } /* d */"_s, L::dart,
                  {{u"// c"_s, T::comment}, {u"/* d */"_s, T::comment}, {u"\"b\""_s, T::string},
                   {u"'a'"_s, T::string}, {u"1"_s, T::number}, {u"A"_s, T::type}}},
        TokenCase{u"function f() { return 'a' . \"B\" . 2; } // Done"_s, L::php,
                  {{u"// Done"_s, T::comment}, {u"\"B\""_s, T::string}, {u"'a'"_s, T::string}, {u"2"_s, T::number}}},
        // Keywords, numbers and type names inside comments and strings keep those colours.
        TokenCase{u"\"let 1 Foo\" // let 2 Bar"_s, L::swift,
                  {{u"// let 2 Bar"_s, T::comment}, {u"\"let 1 Foo\""_s, T::string}}},
        TokenCase{u"/* if 0x1F Int */ 'for 3 T'"_s, L::rust,
                  {{u"/* if 0x1F Int */"_s, T::comment}, {u"'for 3 T'"_s, T::string}}},
        TokenCase{u"# def 1 None\nNone"_s, L::python, {{u"# def 1 None"_s, T::comment}, {u"None"_s, T::keyword}}},
        TokenCase{u""_s, L::swift, {}}));

// ---------------------------------------------------------------------------------------------
// Which rules a language has, seen on one text that holds a sample of every rule's kind.

const QString probe = u"// slash\n"
                      u"# hash\n"
                      u"-- dash\n"
                      u"/* block */\n"
                      u"<!-- tag -->\n"
                      u"=begin\nruby\n=end\n"
                      u"\"double\"\n"
                      u"'single'\n"
                      u"`back`\n"
                      u"42\n"
                      u"@attr\n"
                      u"#dir\n"
                      u"#[attr]\n"
                      u"Capital\n"_s;

// One row per language; the text is always the shared probe, so only the expected spans vary.
struct ConditionCase
{
    SourceLanguage language;
    // In order of position in the probe, unlike TokenCase, so that a row can be read against the
    // probe from top to bottom.
    QList<Span> expected;
};

void PrintTo(const ConditionCase &row, std::ostream *os) { PrintTo(row.language, os); }

class RulesOfLanguage : public testing::TestWithParam<ConditionCase> {};

// Checks absence as much as presence. A probe line with no span in the row must stay plain, so a
// rule wrongly given to a language adds a span and fails, as a backtick string would for Go.
TEST_P(RulesOfLanguage, ColourTheirOwnKindsOnly)
{
    EXPECT_EQ(spansByPosition(probe, GetParam().language), GetParam().expected);
}

const Span slash{u"// slash"_s, T::comment};
const Span hashLine{u"# hash"_s, T::comment};
const Span block{u"/* block */"_s, T::comment};
const Span doubleQuoted{u"\"double\""_s, T::string};
const Span singleQuoted{u"'single'"_s, T::string};
const Span backQuoted{u"`back`"_s, T::string};
const Span number{u"42"_s, T::number};
const Span capital{u"Capital"_s, T::type};
const Span atDirective{u"@attr"_s, T::directive};
const Span hashDirective{u"#dir"_s, T::directive};
// The same probe line as hashDirective. Where "#" starts a line comment, the comment rule claims
// the line first, and "#dir" and "#[attr]" come out as comments instead of directives.
const Span hashComment{u"#dir"_s, T::comment};
const Span attributeComment{u"#[attr]"_s, T::comment};

// These lists copy the spans above while the globals are initialised from top to bottom, so they
// have to stay below them; moved up, they would copy strings that do not exist yet.
const QList<Span> slashFamily{slash, block, doubleQuoted, number, capital};
const QList<Span> hashFamily{hashLine, doubleQuoted, number, hashComment, attributeComment, capital};

// Some probe lines serve a language they were not written for. SQL has no rule for the "<!--"
// form, but its line comment starts at the "--" inside it and runs to the line end, giving "-- tag
// -->". Rust takes "#[attr]" as a directive yet leaves "#dir" plain, while TypeScript differs from
// JavaScript here only by "@attr".
INSTANTIATE_TEST_SUITE_P(
    Rows, RulesOfLanguage,
    testing::Values(
        ConditionCase{L::swift, {slash, block, doubleQuoted, number, atDirective, hashDirective, capital}},
        ConditionCase{L::python, {hashLine, doubleQuoted, singleQuoted, number, atDirective, hashComment,
                                  attributeComment, capital}},
        ConditionCase{L::javascript, {slash, block, doubleQuoted, singleQuoted, backQuoted, number, capital}},
        ConditionCase{L::typescript,
                      {slash, block, doubleQuoted, singleQuoted, backQuoted, number, atDirective, capital}},
        ConditionCase{L::go, {slash, block, doubleQuoted, singleQuoted, number, capital}},
        ConditionCase{L::rust, {slash, block, doubleQuoted, singleQuoted, number, {u"#[attr]"_s, T::directive},
                                capital}},
        ConditionCase{L::c, {slash, block, doubleQuoted, number, hashDirective, capital}},
        ConditionCase{L::cpp, {slash, block, doubleQuoted, number, hashDirective, capital}},
        ConditionCase{L::java, {slash, block, doubleQuoted, number, atDirective, capital}},
        ConditionCase{L::ruby, {hashLine, {u"=begin\nruby\n=end"_s, T::comment}, doubleQuoted, singleQuoted,
                                number, hashComment, attributeComment, capital}},
        ConditionCase{L::kotlin, {slash, block, doubleQuoted, number, atDirective, capital}},
        ConditionCase{L::dart, {slash, block, doubleQuoted, singleQuoted, number, capital}},
        ConditionCase{L::php, {slash, block, doubleQuoted, singleQuoted, number, capital}},
        ConditionCase{L::shell, {hashLine, doubleQuoted, singleQuoted, number, hashComment, attributeComment,
                                 capital}},
        // "=begin" holds SQL's BEGIN.
        ConditionCase{L::sql, {{u"-- dash"_s, T::comment}, block, {u"-- tag -->"_s, T::comment},
                               {u"begin"_s, T::keyword}, doubleQuoted, number, capital}},
        ConditionCase{L::html, {{u"<!-- tag -->"_s, T::comment}, doubleQuoted, number, capital}},
        ConditionCase{L::css, {block, doubleQuoted, number, capital}},
        ConditionCase{L::yaml, hashFamily}, ConditionCase{L::json, {doubleQuoted, number, capital}},
        ConditionCase{L::toml, hashFamily}, ConditionCase{L::markdown, {block, doubleQuoted, number, capital}},
        ConditionCase{L::dockerfile, hashFamily},
        // Never highlighted, but its rules are the common ones.
        ConditionCase{L::unknown, slashFamily}));

// ---------------------------------------------------------------------------------------------
// Keywords.

struct KeywordCase
{
    SourceLanguage language;
    // The exact number of entries, so adding or removing a keyword means changing this row as
    // well. Zero marks a language without keywords, whose first and last are left empty.
    qsizetype count;
    QString first;
    QString last;
};

void PrintTo(const KeywordCase &row, std::ostream *os) { PrintTo(row.language, os); }

class KeywordsOfLanguage : public testing::TestWithParam<KeywordCase> {};

// Pins the size and both ends of the list, then tries each word by itself. Two words swapped in
// the middle would go unnoticed, as the order there is not compared.
TEST_P(KeywordsOfLanguage, AreTheListAndEachIsColouredAlone)
{
    const KeywordCase &row = GetParam();
    const QStringList words = SyntaxHighlighter::keywords(row.language);
    // Fatal, because the checks of the first and last word below need a list that is not empty
    // whenever the row expects words.
    ASSERT_EQ(words.size(), row.count);
    // first() and last() must not be called on an empty list, and there is no word left to try.
    if (row.count == 0)
        return;
    EXPECT_EQ(words.first(), row.first);
    EXPECT_EQ(words.last(), row.last);
    // A set drops repeats, so it is smaller than the list exactly when some word occurs twice. The
    // comparison respects case: "select" beside "SELECT" would count as two words.
    EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), words.size()) << "a word is listed twice";
    for (const QString &word : words) {
        // Exactly one span covering the whole word also shows that no earlier rule claims the
        // keyword or a part of it.
        EXPECT_EQ(spansOf(word, row.language), (QList<Span>{{word, T::keyword}})) << word.toStdString();
        // A longer word holding the keyword is not one.
        EXPECT_EQ(spansOf(word + u"x"_s, row.language).size(), word.front().isUpper() ? 1 : 0)
            << word.toStdString();
    }
}

// The rows for JavaScript and TypeScript, C and C++, and Java and Kotlin agree in size and in both
// end words, so a keyword added for only one of a pair breaks just that row.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeywordsOfLanguage,
    testing::Values(KeywordCase{L::swift, 68, u"import"_s, u"required"_s},
                    KeywordCase{L::python, 37, u"import"_s, u"print"_s},
                    KeywordCase{L::javascript, 51, u"import"_s, u"void"_s},
                    KeywordCase{L::typescript, 51, u"import"_s, u"void"_s},
                    KeywordCase{L::go, 36, u"package"_s, u"recover"_s},
                    KeywordCase{L::rust, 40, u"fn"_s, u"Err"_s}, KeywordCase{L::c, 56, u"auto"_s, u"endif"_s},
                    KeywordCase{L::cpp, 56, u"auto"_s, u"endif"_s},
                    KeywordCase{L::java, 63, u"abstract"_s, u"lazy"_s},
                    KeywordCase{L::kotlin, 63, u"abstract"_s, u"lazy"_s},
                    KeywordCase{L::ruby, 35, u"def"_s, u"print"_s}, KeywordCase{L::shell, 24, u"if"_s, u"false"_s},
                    KeywordCase{L::sql, 53, u"SELECT"_s, u"ALL"_s}, KeywordCase{L::dart, 0, {}, {}},
                    KeywordCase{L::php, 0, {}, {}}, KeywordCase{L::html, 0, {}, {}}, KeywordCase{L::css, 0, {}, {}},
                    KeywordCase{L::yaml, 0, {}, {}}, KeywordCase{L::json, 0, {}, {}},
                    KeywordCase{L::toml, 0, {}, {}}, KeywordCase{L::markdown, 0, {}, {}},
                    KeywordCase{L::dockerfile, 0, {}, {}}, KeywordCase{L::unknown, 0, {}, {}}));

// The order of the rules is behaviour and not mere layout, since an earlier rule claims characters
// that later ones then cannot have. Comments precede strings, and directives precede keywords, so
// "#if" is coloured whole before the keyword rule could take "if".
TEST(SyntaxRules, SwiftHasEveryKindInPriorityOrder)
{
    const QList<SyntaxHighlighter::Rule> rules = SyntaxHighlighter::rules(L::swift);
    QList<T> types;
    for (const auto &rule : rules)
        types.append(rule.type);
    EXPECT_EQ(types, (QList<T>{T::comment, T::comment, T::string, T::number, T::directive, T::directive,
                               T::keyword, T::type}));
    // Fatal, so that the fixed indexes below cannot reach past the end of a shorter list.
    ASSERT_EQ(rules.size(), 8);
    // The "#" rule stands before the "@" rule, which is why "@MainActor #if DEBUG" lists "#if"
    // first in the table of small texts.
    EXPECT_EQ(rules[4].pattern, u"#\\w+"_s);
    EXPECT_EQ(rules[5].pattern, u"@\\w+"_s);
    // The word boundaries stand outside the group and so apply to every alternative. If they were
    // inside, only the outermost words would be guarded, and "letter" would light up at "let".
    EXPECT_TRUE(rules[6].pattern.startsWith(u"\\b(?:import|func|var|let|"_s));
    EXPECT_TRUE(rules[6].pattern.endsWith(u"|convenience|required)\\b"_s));
    EXPECT_EQ(rules[7].pattern, u"\\b[A-Z][a-zA-Z0-9_]*\\b"_s);
}

TEST(SyntaxRules, OnlySqlKeywordsIgnoreCase)
{
    for (L language : allLanguages) {
        for (const auto &rule : SyntaxHighlighter::rules(language)) {
            // Only the keyword rule of SQL is meant, not its other rules. A type-name rule that
            // ignored case would match any word starting with a letter, and lower-case names would
            // no longer stay plain.
            const bool caseInsensitive = language == L::sql && rule.type == T::keyword;
            EXPECT_EQ(rule.options, caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                    : QRegularExpression::NoPatternOption)
                << testing::PrintToString(language) << ' ' << rule.pattern.toStdString();
        }
    }
}

// A pattern that fails to compile gives an empty optional. The comparison code below passes over
// such a rule, so this test is what makes the failure visible, with the language and the pattern
// in the message.
TEST(SyntaxRules, EveryPatternCompiles)
{
    for (L language : allLanguages) {
        for (const auto &rule : SyntaxHighlighter::rules(language))
            EXPECT_TRUE(SyntaxHighlighter::cachedRegex(rule.pattern, rule.options))
                << testing::PrintToString(language) << ' ' << rule.pattern.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// Long texts.

TEST(SyntaxTokens, AVeryLongStringDoesNotEndTheRule)
{
    // A string of this length once exhausted the expression engine's stack, which ended the
    // string rule there and left the later string uncoloured too.
    const QString longString = u'"' + QString(200'000, u'a') + u'"';
    // The later 'b' and "c" show that matching goes on after the long literal. Double-quoted
    // strings come before single-quoted ones in Python's rules, hence "c" ahead of 'b' in the
    // expected list.
    const QString text = u"s = "_s + longString + u"; t = 'b' + \"c\" + 7"_s;
    EXPECT_EQ(spansOf(text, L::python),
              (QList<Span>{{longString, T::string}, {u"\"c\""_s, T::string}, {u"'b'"_s, T::string}, {u"7"_s, T::number}}));
}

// The body is nothing but line ends, so the comment has to be matched across 100,000 lines. The
// trailing 1 shows that the claimed range ends at the closing delimiter and that later rules still
// run.
TEST(SyntaxTokens, ALongBlockCommentIsOneToken)
{
    const QString comment = u"/*"_s + QString(100'000, u'\n') + u"*/"_s;
    EXPECT_EQ(spansOf(comment + u" 1"_s, L::css), (QList<Span>{{comment, T::comment}, {u"1"_s, T::number}}));
}

// ---------------------------------------------------------------------------------------------
// The claimed ranges, against the plainest implementation: a list sorted by start, walked from
// the front for every match.

QList<Token> tokensWithASortedList(const QString &text, SourceLanguage language)
{
    QList<Token> result;
    // Half-open ranges [start, end), always sorted by start and never overlapping. The early exit
    // in the walk below and the binary search for the insertion point both rely on that.
    QList<std::pair<qsizetype, qsizetype>> claimed;
    for (const auto &rule : SyntaxHighlighter::rules(language)) {
        const auto regex = SyntaxHighlighter::cachedRegex(rule.pattern, rule.options);
        if (!regex)
            continue;
        auto matches = regex->globalMatch(text);
        // A dropped match is not tried again from a later character: the iterator goes on behind
        // it, so text inside a rejected string is not searched anew by the same rule.
        while (matches.hasNext()) {
            const auto match = matches.next();
            const qsizetype start = match.capturedStart();
            const qsizetype end = match.capturedEnd();
            bool overlaps = false;
            // For let s = "a//b" the comment has claimed [10, 14). The string match [8, 14) meets
            // it, as 14 is greater than 8, and is dropped. The keyword at [0, 3) ends before 10,
            // so the walk stops at once and the match is kept.
            for (const auto &[claimedStart, claimedEnd] : claimed) {
                // Every later range starts even further right, so none of them can overlap.
                // Equality counts as free: two tokens may touch.
                if (claimedStart >= end)
                    break;
                if (claimedEnd > start) {
                    overlaps = true;
                    break;
                }
            }
            if (overlaps)
                continue;
            // Finds the first range that does not start before this one. Inserting there keeps the
            // list sorted; appending would not do, since later rules often match to the left of
            // earlier claims.
            const auto at = std::lower_bound(claimed.begin(), claimed.end(), start,
                                             [](const auto &range, qsizetype value) { return range.first < value; });
            claimed.insert(at, {start, end});
            // Appended and not sorted, so the result has the order of acceptance, which the
            // comparison with SyntaxHighlighter::tokens includes.
            result.append({start, end - start, rule.type});
        }
    }
    return result;
}

// How many matches of all the rules there were, kept or not.
qsizetype matchCount(const QString &text, SourceLanguage language)
{
    qsizetype count = 0;
    for (const auto &rule : SyntaxHighlighter::rules(language)) {
        // Requires every pattern to compile, as the optional is dereferenced without a test;
        // EveryPatternCompiles covers that condition.
        auto matches = SyntaxHighlighter::cachedRegex(rule.pattern, rule.options)->globalMatch(text);
        while (matches.hasNext()) {
            matches.next();
            ++count;
        }
    }
    return count;
}

// Takes the engine by reference, so each call moves the caller's sequence on, and a second call
// with the same engine gives other lines.
QStringList generatedLines(std::mt19937 &random, int count)
{
    // Lone delimiters let strings and comments open inside one another or stay unclosed, while the
    // complete samples make sure that there is something to colour. The space is listed twice and
    // is therefore drawn twice as often as any other piece.
    static const QStringList pieces{
        u"\""_s,  u"'"_s,      u"`"_s,    u"//"_s,    u"/*"_s,   u"*/"_s,     u"#"_s,     u"--"_s,
        u"<!--"_s, u"-->"_s,   u"=begin"_s, u"=end"_s, u"\\"_s,  u"1.2.3"_s,  u"0x1F"_s,  u"42"_s,
        u"6.02e23"_s, u"let"_s, u"select"_s, u"def"_s, u"if"_s,   u"fn"_s,     u"Foo"_s,   u"T"_s,
        u"@dec"_s, u"#[x]"_s,  u"#if"_s,  u" "_s,     u" "_s,    u"a"_s,      u"x1"_s,    u"\n"_s,
        u"\"s\""_s, u"'c'"_s,  u"/* c */"_s, u"// c"_s, u"é"_s};
    std::uniform_int_distribution<int> length(2, 14);
    // Both bounds are included, hence size() - 1 for the last index.
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString line;
        for (int n = length(random); n > 0; --n)
            line += pieces.at(piece(random));
        lines.append(line);
    }
    return lines;
}

TEST(SyntaxTokens, AcceptTheSameMatchesAsASortedListWalk)
{
    // The seed fixes the numbers the engine yields, but the standard leaves the algorithm of
    // uniform_int_distribution open, so another standard library may build other lines from it.
    std::mt19937 random(20240611);
    const QStringList lines = generatedLines(random, 400);
    int linesWithDroppedMatches = 0;
    for (L language : {L::swift, L::python, L::javascript, L::rust, L::cpp, L::ruby, L::sql, L::html, L::shell}) {
        for (const QString &line : lines) {
            const QList<Token> tokens = SyntaxHighlighter::tokens(line, language);
            // Compares start, length, type and order. Both sides use the same rules and cached
            // patterns, so a wrong pattern passes here; only the handling of claimed ranges is
            // under test.
            ASSERT_EQ(tokens, tokensWithASortedList(line, language))
                << testing::PrintToString(language) << ' ' << line.toStdString();
            // Fewer tokens than matches means that at least one match was dropped. The counter
            // goes up once per language and line, so nine languages and 400 lines allow at most
            // 3600.
            if (tokens.size() < matchCount(line, language))
                ++linesWithDroppedMatches;
        }
        // The whole text at once, so block comments and strings run across lines.
        const QString text = lines.join(u'\n');
        ASSERT_EQ(SyntaxHighlighter::tokens(text, language), tokensWithASortedList(text, language))
            << testing::PrintToString(language);
    }
    // The lines must exercise the overlap test, or the comparison shows little.
    EXPECT_GT(linesWithDroppedMatches, 500);
}

TEST(SyntaxTokens, NeverOverlapAndStayInsideTheText)
{
    std::mt19937 random(7);
    const QString text = generatedLines(random, 300).join(u'\n');
    for (L language : allLanguages) {
        QList<Token> tokens = SyntaxHighlighter::tokens(text, language);
        std::sort(tokens.begin(), tokens.end(), [](const Token &a, const Token &b) { return a.start < b.start; });
        // The end of the previous token, or 0 before the first, which also rules out a negative
        // start. A token may begin exactly there.
        qsizetype end = 0;
        for (const Token &token : tokens) {
            EXPECT_GE(token.start, end) << testing::PrintToString(language);
            EXPECT_GT(token.length, 0);
            end = token.start + token.length;
        }
        // With sorted tokens that do not overlap, the last one reaches furthest, so one check
        // after the loop covers them all. It also holds when there are no tokens, as end is then
        // still 0.
        EXPECT_LE(end, text.size());
    }
}

// ---------------------------------------------------------------------------------------------
// The compiled-pattern cache.

// A pattern no earlier run of the test has cached, so repeated runs in one process count right.
QString unseenPattern(const QString &stem)
{
    // Shared by all callers, so the numbers differ between stems as well as between runs.
    static std::atomic<int> runs = 0;
    return stem + u"-"_s + QString::number(++runs);
}

TEST(SyntaxRegexCache, APatternThatDoesNotCompileIsNeverKept)
{
    const qsizetype before = SyntaxHighlighter::cachedRegexCount();
    EXPECT_FALSE(SyntaxHighlighter::cachedRegex(u"("_s, {}));
    // Asked twice on purpose: the second request must fail like the first, and neither may leave
    // an entry behind.
    EXPECT_FALSE(SyntaxHighlighter::cachedRegex(u"("_s, {}));
    EXPECT_EQ(SyntaxHighlighter::cachedRegexCount(), before);
}

TEST(SyntaxRegexCache, KeysThePatternWithItsOptions)
{
    const QString pattern = unseenPattern(u"\\bcache-key-probe"_s);
    // Taken after the pattern is built and before the first request, so the difference below
    // counts these three requests alone.
    const qsizetype before = SyntaxHighlighter::cachedRegexCount();
    const auto plain = SyntaxHighlighter::cachedRegex(pattern, {});
    const auto again = SyntaxHighlighter::cachedRegex(pattern, QRegularExpression::UseUnicodePropertiesOption);
    const auto folded = SyntaxHighlighter::cachedRegex(pattern, QRegularExpression::CaseInsensitiveOption);
    // Three requests make two entries. Asking for UseUnicodePropertiesOption explicitly leads to
    // the same entry as asking for no options, while ignoring case needs one of its own.
    EXPECT_EQ(SyntaxHighlighter::cachedRegexCount(), before + 2);
    ASSERT_TRUE(plain && again && folded);
    // mid(2) removes the two characters of the leading \b and leaves the literal text that the
    // pattern matches.
    EXPECT_FALSE(plain->match(pattern.mid(2).toUpper()).hasMatch());
    EXPECT_TRUE(again->match(pattern.mid(2)).hasMatch());
    EXPECT_TRUE(folded->match(pattern.mid(2).toUpper()).hasMatch());
    // Unicode-aware word boundaries: a letter with an accent is part of the word.
    EXPECT_FALSE(plain->match(u"é"_s + pattern.mid(2)).hasMatch());
}

TEST(SyntaxRegexCache, OnePatternAskedFromManyThreadsIsOneEntry)
{
    constexpr int threadCount = 8;
    const QString pattern = unseenPattern(u"many-threads-probe"_s) + u"-[0-9]+"_s;
    const qsizetype before = SyntaxHighlighter::cachedRegexCount();
    // Each thread counts down and waits, so all eight are released together and their requests for
    // the uncached pattern are likely to collide. The count must equal the number of threads: if
    // larger, they would wait for ever.
    std::latch start(threadCount);
    // Sized before the threads start, so each one writes only its own slot and the vector never
    // reallocates under them. No lock is needed, because the results are read after the joins.
    std::vector<std::optional<QRegularExpression>> results(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        // The index is captured by value, since the loop goes on changing its own variable while
        // the threads run.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[i] = SyntaxHighlighter::cachedRegex(pattern, {});
        });
    }
    // Joining comes before any fatal assertion: an early return with threads still joinable would
    // end the process in their destructors.
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(SyntaxHighlighter::cachedRegexCount(), before + 1);
    for (const auto &result : results) {
        ASSERT_TRUE(result);
        // chopped(7) cuts off the seven characters of "-[0-9]+" and keeps the literal part, to
        // which a number that fits the class is added.
        EXPECT_TRUE(result->match(pattern.chopped(7) + u"-42"_s).hasMatch());
    }
}

TEST(SyntaxTokens, GiveTheSameResultOnEveryThread)
{
    std::mt19937 random(11);
    const QString text = generatedLines(random, 200).join(u'\n');
    // Computed on one thread before the others start, as the reference for all of them.
    const QList<Token> expected = SyntaxHighlighter::tokens(text, L::typescript);
    constexpr int threadCount = 8;
    std::latch start(threadCount);
    std::vector<QList<Token>> results(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        // Every thread uses languages of its own too, so patterns are compiled while others match.
        threads.emplace_back([&, i] {
            // Holds every thread until the last one has arrived, so that the calls overlap instead
            // of running one after another.
            start.arrive_and_wait();
            for (L language : allLanguages)
                SyntaxHighlighter::tokens(text.left(200 + i), language);
            // Only this result is compared. The calls in the loop above are there for the load
            // they cause, each thread with a prefix of slightly different length, and their tokens
            // are discarded.
            results[i] = SyntaxHighlighter::tokens(text, L::typescript);
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (const auto &result : results)
        EXPECT_EQ(result, expected);
}

} // namespace
