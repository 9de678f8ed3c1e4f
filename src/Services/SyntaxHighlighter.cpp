/*
 * Splits source text into typed tokens with regular expressions and turns them into colour ranges
 * for a text layout. Whole text runs through an ordered rule list for its language, where an
 * earlier rule's match keeps its characters and a later overlapping match is dropped. Text handled
 * line by line also needs a state: endState tells which comment or string a line leaves open, and
 * the tokens overload that takes a state colours the next line from it, so states must be worked
 * out from the first line down. Rule and span lists are shared and never change; a mutex guards
 * the shared compiled expressions.
 */
#include "Services/SyntaxHighlighter.h"

#include "Services/ThemeEngine.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtGui/QFontDatabase>
#include <QtGui/QTextCharFormat>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

using Rule = SyntaxHighlighter::Rule;
using Token = SyntaxHighlighter::Token;

// Sizes the per-language tables, which are filled by casting 0, 1, 2 and so on to SourceLanguage.
// This relies on unknown being the last enumerator and on values without gaps; a language placed
// after unknown would index past the tables.
constexpr qsizetype languageCount = qsizetype(SourceLanguage::unknown) + 1;

// Splits at every single space, so each literal in the lists below that continues on another line
// must end with one. Without it the last word and the next would fuse into one keyword; two spaces
// in a row would give an empty one.
QStringList words(QStringView list) { return list.toString().split(u' '); }

// Case matters in every list except SQL's, whose rule ignores case.
const QStringList &keywordList(SourceLanguage language)
{
    // Returned for languages without a list; makeRules then leaves the keyword rule out
    // altogether.
    static const QStringList none;
    static const QStringList swift = words(
        u"import func var let class struct enum protocol extension if else guard switch case default for "
        u"while repeat return break continue throw throws try catch do async await actor nonisolated "
        u"isolated sending public private internal fileprivate open override final static mutating "
        u"nonmutating init deinit self super true false nil some any where is as in typealias "
        u"associatedtype weak unowned lazy inout didSet willSet get set subscript convenience required");
    static const QStringList python = words(
        u"import from def class if elif else for while return yield break continue pass raise try except "
        u"finally with as lambda and or not is in True False None self async await global nonlocal del "
        u"assert print");
    // Serves TypeScript too, so words such as interface and readonly are also coloured in
    // JavaScript.
    static const QStringList javascript = words(
        u"import export from function const let var class if else for while do switch case default break "
        u"continue return throw try catch finally new delete typeof instanceof in of this super extends "
        u"implements async await yield true false null undefined interface type enum namespace abstract "
        u"readonly private public protected static void");
    static const QStringList go = words(
        u"package import func var const type struct interface map chan if else for range switch case "
        u"default break continue return go defer select fallthrough true false nil make new len cap append "
        u"delete close panic recover");
    static const QStringList rust = words(
        u"fn let mut const static struct enum impl trait pub use mod crate self super if else match for "
        u"while loop break continue return as in where async await move unsafe extern type ref true false "
        u"Some None Ok Err");
    // Serves C and C++ alike, so class is a keyword in a C file too. The preprocessor words matter
    // for a form like "# include": the directive pattern needs the word right after the #, so
    // there only the keyword rule matches.
    static const QStringList c = words(
        u"auto break case char const continue default do double else enum extern float for goto if int "
        u"long register return short signed sizeof static struct switch typedef union unsigned void "
        u"volatile while class namespace template typename virtual override final public private "
        u"protected new delete this throw try catch true false nullptr NULL include define ifdef endif");
    // Serves Kotlin as well, which is why fun, val and when stand beside the Java words.
    static const QStringList java = words(
        u"abstract assert boolean break byte case catch char class const continue default do double else "
        u"enum extends final finally float for if implements import instanceof int interface long native "
        u"new null package private protected public return short static super switch this throw throws "
        u"try void volatile while true false var val fun when object companion data sealed suspend "
        u"override open lateinit by lazy");
    static const QStringList ruby = words(
        u"def end class module if elsif else unless while until for do begin rescue ensure raise return "
        u"yield break next self super true false nil and or not require include attr_accessor "
        u"attr_reader attr_writer puts print");
    static const QStringList shell = words(
        u"if then else elif fi case esac for while do done in function return exit echo export local "
        u"readonly shift set unset true false");
    // Phrases are listed as separate words: ORDER BY gives two keyword tokens, not one.
    static const QStringList sql = words(
        u"SELECT FROM WHERE INSERT UPDATE DELETE CREATE ALTER DROP TABLE INDEX VIEW JOIN LEFT RIGHT INNER "
        u"OUTER ON AND OR NOT NULL IN BETWEEN LIKE ORDER BY GROUP HAVING LIMIT OFFSET AS DISTINCT COUNT "
        u"SUM AVG MAX MIN INTO VALUES SET BEGIN COMMIT ROLLBACK TRANSACTION PRIMARY KEY FOREIGN REFERENCES "
        u"CASCADE EXISTS UNION ALL");

    switch (language) {
    case SourceLanguage::swift:
        return swift;
    case SourceLanguage::python:
        return python;
    case SourceLanguage::javascript:
    case SourceLanguage::typescript:
        return javascript;
    case SourceLanguage::go:
        return go;
    case SourceLanguage::rust:
        return rust;
    case SourceLanguage::c:
    case SourceLanguage::cpp:
        return c;
    case SourceLanguage::java:
    case SourceLanguage::kotlin:
        return java;
    case SourceLanguage::ruby:
        return ruby;
    case SourceLanguage::shell:
        return shell;
    case SourceLanguage::sql:
        return sql;
    default:
        return none;
    }
}

// An empty result means the language has no line comments. Callers must test for that before using
// it: every string starts with an empty prefix, so scanLine would stop at the first character. A
// language without a case of its own gets "//".
QString lineCommentPrefix(SourceLanguage language)
{
    switch (language) {
    case SourceLanguage::python:
    case SourceLanguage::ruby:
    case SourceLanguage::shell:
    case SourceLanguage::yaml:
    case SourceLanguage::toml:
    case SourceLanguage::dockerfile:
        return u"#"_s;
    case SourceLanguage::sql:
        return u"--"_s;
    case SourceLanguage::html:
    case SourceLanguage::css:
    case SourceLanguage::json:
    case SourceLanguage::markdown:
        return {};
    default:
        return u"//"_s;
    }
}

// The opening and closing text of a block comment, or nothing. A language without a case here gets
// the C pair, Markdown included; makeSpans leaves Markdown out again for line-by-line reading.
std::optional<std::pair<QString, QString>> blockCommentDelimiters(SourceLanguage language)
{
    switch (language) {
    case SourceLanguage::html:
        return std::pair(u"<!--"_s, u"-->"_s);
    case SourceLanguage::ruby:
        return std::pair(u"=begin"_s, u"=end"_s);
    case SourceLanguage::python:
    case SourceLanguage::shell:
    case SourceLanguage::yaml:
    case SourceLanguage::json:
    case SourceLanguage::toml:
    case SourceLanguage::dockerfile:
        return std::nullopt;
    default:
        return std::pair(u"/*"_s, u"*/"_s);
    }
}

// Where this is false an apostrophe starts no string, so a C character constant gets no string
// token. Rust counts as true for the rules, but scanLine makes an exception for it.
bool hasSingleQuotedStrings(SourceLanguage language)
{
    switch (language) {
    case SourceLanguage::python:
    case SourceLanguage::javascript:
    case SourceLanguage::typescript:
    case SourceLanguage::go:
    case SourceLanguage::rust:
    case SourceLanguage::ruby:
    case SourceLanguage::dart:
    case SourceLanguage::php:
    case SourceLanguage::shell:
        return true;
    default:
        return false;
    }
}

// These run before the keyword rule and so win over it: in "#include" the directive claims all
// eight characters and the keyword include, at 1 to 8, is then refused.
QStringList directivePatterns(SourceLanguage language)
{
    switch (language) {
    case SourceLanguage::swift:
        return {u"#\\w+"_s, u"@\\w+"_s};
    case SourceLanguage::python:
    case SourceLanguage::typescript:
    case SourceLanguage::java:
    case SourceLanguage::kotlin:
        return {u"@\\w+"_s};
    case SourceLanguage::rust:
        // The lazy repetition ends at the first closing bracket, so two attributes on one line
        // stay two tokens.
        return {u"#\\[.*?\\]"_s, u"#!\\[.*?\\]"_s};
    case SourceLanguage::c:
    case SourceLanguage::cpp:
        return {u"#\\w+"_s};
    default:
        return {};
    }
}

// A quote, then anything but that quote or a backslash, or a backslash and any character, then
// the quote. The repetition is possessive: backtracking into it can never end in a match (the
// two branches start with different characters and neither starts with the quote), and PCRE's
// stack for a backtracking repetition gives out within a string of some 50,000 characters, which
// would end the rule's matching there and leave that string and every later one uncoloured.
QString quotedStringPattern(QChar quote)
{
    // For a double quote this gives "(?:[^"\\]|\\.)*+" as the expression. In the text "a\"b" the
    // second branch takes the backslash together with the quote after it, so the string ends at
    // the last quote and not at the escaped one.
    return QString(quote) + u"(?:[^"_s + quote + u"\\\\]|\\\\.)*+"_s + quote;
}

// The order of the list is the order of priority, since tokens lets the first rule that matches a
// character keep it. Comments and strings come first so that words and digits inside them get no
// colour of their own: in "if" with its quotes the string claims 0 to 4, and the keyword at 1 to 3
// is refused.
QList<Rule> makeRules(SourceLanguage language)
{
    QList<Rule> rules;
    // Escaped before use because it is a pattern from here on. The dot does not match a line
    // break, so the comment stops at the end of its line even in a text of many lines.
    const QString prefix = lineCommentPrefix(language);
    if (!prefix.isEmpty())
        rules.append({QRegularExpression::escape(prefix) + u".*"_s, SyntaxTokenType::comment, {}});
    if (const auto block = blockCommentDelimiters(language)) {
        // [\s\S] also matches line breaks, which a dot would not, and the lazy repetition stops at
        // the first closing delimiter. A comment that is never closed gives no match here; the
        // line-by-line path covers that case through its state.
        rules.append({QRegularExpression::escape(block->first) + u"[\\s\\S]*?"_s
                          + QRegularExpression::escape(block->second),
                      SyntaxTokenType::comment, {}});
    }
    rules.append({quotedStringPattern(u'"'), SyntaxTokenType::string, {}});
    if (hasSingleQuotedStrings(language))
        rules.append({quotedStringPattern(u'\''), SyntaxTokenType::string, {}});
    if (language == SourceLanguage::javascript || language == SourceLanguage::typescript)
        rules.append({quotedStringPattern(u'`'), SyntaxTokenType::string, {}});
    // Matches forms such as 0x1F, 0b1010, 1_000 and 2.5e-3. The closing \b shapes the result: "1."
    // followed by a space gives back the dot and matches just the 1, while in "3px" no boundary
    // follows the digit and nothing matches.
    rules.append({u"\\b(?:0[xX][0-9a-fA-F_]+|0[bB][01_]+|[0-9][0-9_]*\\.?[0-9_]*(?:[eE][+-]?[0-9_]+)?)\\b"_s,
                  SyntaxTokenType::number, {}});
    for (const QString &pattern : directivePatterns(language))
        rules.append({pattern, SyntaxTokenType::directive, {}});
    // Keywords precede the type rule, so a capitalised keyword such as Python's True or SQL's
    // SELECT is not taken for a type.
    const QStringList &keywords = keywordList(language);
    if (!keywords.isEmpty()) {
        const QRegularExpression::PatternOptions options = language == SourceLanguage::sql
            ? QRegularExpression::CaseInsensitiveOption
            : QRegularExpression::NoPatternOption;
        // The closing \b makes the order of the words irrelevant: with "in" listed before "init",
        // the text init first matches in, fails at the boundary and goes on to the longer word.
        rules.append({u"\\b(?:"_s + keywords.join(u'|') + u")\\b"_s, SyntaxTokenType::keyword, options});
    }
    // Any word starting with a capital A to Z that no earlier rule has claimed counts as a type,
    // in every language. It must stay last, or it would take capitalised keywords.
    rules.append({u"\\b[A-Z][a-zA-Z0-9_]*\\b"_s, SyntaxTokenType::type, {}});
    return rules;
}

// The rule lists never change, so each is built once.
const QList<Rule> &ruleList(SourceLanguage language)
{
    // A static local is initialised once even when several threads arrive together, and the lists
    // are only read afterwards, so no lock is needed.
    static const std::array<QList<Rule>, languageCount> lists = [] {
        std::array<QList<Rule>, languageCount> all;
        for (qsizetype i = 0; i < languageCount; ++i)
            all[i] = makeRules(SourceLanguage(i));
        return all;
    }();
    // The index is not checked, so the value must be a real enumerator.
    return lists[qsizetype(language)];
}

// The ranges accepted so far, end by start. They never overlap, so a new range can only share
// characters with the first range starting at or after its start or with the one just before.
class ClaimedRanges
{
public:
    // False, and nothing claimed, when the range shares a character with a claimed one.
    bool claim(qsizetype start, qsizetype end)
    {
        // Ranges are half-open and must not be empty. With 0 to 5 and 10 to 15 claimed, 5 to 10 is
        // accepted because touching ends share nothing; 8 to 11 is refused by the range after it
        // and 4 to 6 by the one before it. An equal start is found here as next and refused too.
        const auto next = m_ends.lower_bound(start);
        if (next != m_ends.end() && next->first < end)
            return false;
        if (next != m_ends.begin() && std::prev(next)->second > start)
            return false;
        // The new range belongs directly before next, so the hint spares a second search of the
        // map.
        m_ends.emplace_hint(next, start, end);
        return true;
    }

private:
    // Start of each claimed range mapped to its end, exclusive. Because no two overlap, the ends
    // rise along with the starts, which is what lets claim look at two neighbours only.
    std::map<qsizetype, qsizetype> m_ends;
};

// The compiled expressions of all languages, keyed by pattern and options. The mutex must be held
// for every access to the hash. Entries are never removed, so it grows with the number of distinct
// patterns asked for.
struct RegexCache
{
    QMutex mutex;
    QHash<QString, QRegularExpression> expressions;
};

// Never destroyed: a worker may still be tokenizing while the program exits.
RegexCache &regexCache()
{
    static RegexCache *cache = new RegexCache;
    return *cache;
}

const SyntaxColors &fallbackSyntaxColors()
{
    // Kept as a copy of its own, so the reference handed out stays valid for the life of the
    // program.
    static const SyntaxColors colors = ThemeEngine::fallbackTheme().colors.syntax;
    return colors;
}

// The desktop's fixed-pitch face at the size of its ordinary text, so code sits well beside it.
QFont codeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont body = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A font sized in pixels reports -1 as its point size and the other way round, so both are
    // tried. When neither is positive the fixed face keeps its own size.
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF());
    else if (body.pixelSize() > 0)
        font.setPixelSize(body.pixelSize());
    return font;
}

} // namespace

// Font and base colour are filled in for any input; an unknown language or an empty text just has
// no ranges. Characters that no token covers get no range, and result.base carries the plain
// colour for them.
HighlightedText SyntaxHighlighter::highlight(const QString &text, SourceLanguage language) const
{
    HighlightedText result;
    result.font = codeFont();
    const std::array<QColor, 9> colors = palette();
    result.base = colors[qsizetype(SyntaxTokenType::plain)];
    if (language == SourceLanguage::unknown || text.isEmpty())
        return result;

    // One format per token type, indexed by the type's value as in palette, so the format is
    // prepared once and not anew for each token.
    std::array<QTextCharFormat, 9> formats;
    for (qsizetype i = 0; i < qsizetype(formats.size()); ++i)
        formats[i].setForeground(colors[i]);
    const QList<Token> found = tokens(text, language);
    result.formats.reserve(found.size());
    for (const Token &token : found) {
        QTextLayout::FormatRange range;
        range.start = int(token.start);
        range.length = int(token.length);
        range.format = formats[qsizetype(token.type)];
        result.formats.append(range);
    }
    // Tokens arrive grouped by rule, not by position: for "if // n" in C++ the comment at 3 comes
    // before the keyword at 0. Since tokens never overlap, no two starts are equal and the order
    // is fully determined.
    std::sort(result.formats.begin(), result.formats.end(),
              [](const QTextLayout::FormatRange &a, const QTextLayout::FormatRange &b) { return a.start < b.start; });
    return result;
}

// Read afresh on each call, so a later highlight follows a changed theme; without an engine the
// fallback theme's colours serve.
std::array<QColor, 9> SyntaxHighlighter::palette() const
{
    const SyntaxColors &syntax = m_engine ? m_engine->currentTheme().colors.syntax : fallbackSyntaxColors();
    // The position in this array is the value of SyntaxTokenType, by which highlight indexes it. A
    // change to the order or number of the enumerators must be made here as well, and in the array
    // sizes of 9.
    return {syntax.keyword.color(), syntax.type.color(),     syntax.string.color(),
            syntax.comment.color(), syntax.number.color(),   syntax.property.color(),
            syntax.function.color(), syntax.directive.color(), syntax.plain.color()};
}

// Reads the text as one piece with nothing open at its start. The result is in rule order, so a
// caller that needs positions in order must sort.
QList<SyntaxHighlighter::Token> SyntaxHighlighter::tokens(const QString &text, SourceLanguage language)
{
    QList<Token> result;
    if (text.isEmpty())
        return result;
    ClaimedRanges claimed;
    for (const Rule &rule : ruleList(language)) {
        // An expression that does not compile is passed over; the other rules still apply.
        const std::optional<QRegularExpression> regex = cachedRegex(rule.pattern, rule.options);
        if (!regex)
            continue;
        QRegularExpressionMatchIterator matches = regex->globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const qsizetype start = match.capturedStart();
            const qsizetype end = match.capturedEnd();
            // An empty match colours nothing.
            if (start >= end || !claimed.claim(start, end))
                continue;
            // A match that overlaps a claimed range is dropped whole, never shortened to its free
            // part.
            result.append({start, end - start, rule.type});
        }
    }
    return result;
}

namespace {

// The comments and strings that may run past the end of a line. A position in this list plus one
// is the LineState that endState returns, so the order gives states their meaning; 0 stands for
// nothing open. Languages without an entry end every line in state 0. Ruby's block comment is left
// to the whole-text rules.
QList<SyntaxHighlighter::Span> makeSpans(SourceLanguage language)
{
    using Span = SyntaxHighlighter::Span;
    QList<Span> spans;
    // Markdown text is no code: a "/*" in it (a path pattern) would colour the rest of the file.
    if (language != SourceLanguage::ruby && language != SourceLanguage::markdown) {
        if (const auto block = blockCommentDelimiters(language))
            spans.append(Span{block->first, block->second, SyntaxTokenType::comment, false});
    }
    switch (language) {
    case SourceLanguage::python:
        // The last field says whether a backslash hides the next character from the search for the
        // closing delimiter. It is false for Kotlin's triple-quoted and Go's backquoted strings,
        // where a backslash is an ordinary character, and for comments.
        spans.append(Span{u"\"\"\""_s, u"\"\"\""_s, SyntaxTokenType::string, true});
        spans.append(Span{u"'''"_s, u"'''"_s, SyntaxTokenType::string, true});
        break;
    case SourceLanguage::swift:
        spans.append(Span{u"\"\"\""_s, u"\"\"\""_s, SyntaxTokenType::string, true});
        break;
    case SourceLanguage::kotlin:
        spans.append(Span{u"\"\"\""_s, u"\"\"\""_s, SyntaxTokenType::string, false});
        break;
    case SourceLanguage::javascript:
    case SourceLanguage::typescript:
        spans.append(Span{u"`"_s, u"`"_s, SyntaxTokenType::string, true});
        break;
    case SourceLanguage::go:
        spans.append(Span{u"`"_s, u"`"_s, SyntaxTokenType::string, false});
        break;
    case SourceLanguage::rust:
        // A Rust string may run over several lines, so its plain double quote is a span here and
        // never reaches scanLine's handling of ordinary quotes.
        spans.append(Span{u"\""_s, u"\""_s, SyntaxTokenType::string, true});
        break;
    default:
        break;
    }
    return spans;
}

// Where the span closes in the text from `from`: the end of its closing delimiter, or -1.
qsizetype spanEnd(QStringView text, qsizetype from, const SyntaxHighlighter::Span &span)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (span.escapes && text[i] == u'\\') {
            // Together with the loop's own step this passes both the backslash and the character
            // after it. A backslash at the very end moves i past the text and the span counts as
            // still open.
            ++i;
            continue;
        }
        if (text.sliced(i).startsWith(span.close))
            return i + span.close.size();
    }
    return -1;
}

// One line read from a state of nothing open: the span still open at its end and where it
// opened. Quotes that end on the line are skipped, so a "/*" inside a string opens nothing.
struct LineScan
{
    SyntaxHighlighter::LineState state = 0;
    // Meaningful only when state is above 0.
    qsizetype openedAt = -1;
};

LineScan scanLine(QStringView line, SourceLanguage language, qsizetype from)
{
    const QList<SyntaxHighlighter::Span> &spans = SyntaxHighlighter::spans(language);
    const QString prefix = lineCommentPrefix(language);
    // A single quote is a Rust lifetime as often as a character.
    const bool singleQuotes = hasSingleQuotedStrings(language) && language != SourceLanguage::rust;
    qsizetype i = from;
    while (i < line.size()) {
        const QStringView rest = line.sliced(i);
        if (!prefix.isEmpty() && rest.startsWith(prefix))
            break;
        bool opened = false;
        // Spans are tried before ordinary quotes. Otherwise Python's three quotes would be read as
        // an empty string followed by the start of another.
        for (qsizetype s = 0; s < spans.size(); ++s) {
            if (!rest.startsWith(spans[s].open))
                continue;
            const qsizetype end = spanEnd(line, i + spans[s].open.size(), spans[s]);
            if (end < 0)
                return LineScan{SyntaxHighlighter::LineState(s + 1), i};
            i = end;
            opened = true;
            break;
        }
        if (opened)
            continue;
        const QChar c = line[i];
        if (c == u'"' || (singleQuotes && c == u'\'')) {
            const qsizetype end = spanEnd(line, i + 1, SyntaxHighlighter::Span{c, c, SyntaxTokenType::string, true});
            // An ordinary string left open ends with its line. Whatever follows the quote belongs
            // to it and can open no span, so the line ends in state 0.
            if (end < 0)
                break;
            i = end;
            continue;
        }
        ++i;
    }
    return {};
}

} // namespace

// The reference stays valid for the life of the program. A state from endState must be looked up
// in the list of the same language.
const QList<SyntaxHighlighter::Span> &SyntaxHighlighter::spans(SourceLanguage language)
{
    static const std::array<QList<Span>, languageCount> all = [] {
        std::array<QList<Span>, languageCount> made;
        for (qsizetype i = 0; i < languageCount; ++i)
            made[std::size_t(i)] = makeSpans(SourceLanguage(i));
        return made;
    }();
    return all[std::size_t(language)];
}

// Gives the state to pass as `start` for the following line. It reads a line by the same steps as
// the tokens overload with a state, and the two must agree, or a line's colours would not match
// the state handed on.
SyntaxHighlighter::LineState SyntaxHighlighter::endState(QStringView line, SourceLanguage language, LineState start)
{
    const QList<Span> &all = spans(language);
    qsizetype from = 0;
    // A state beyond this language's list, such as one kept from another language, is treated as
    // nothing open.
    if (start > 0 && start <= all.size()) {
        from = spanEnd(line, 0, all[start - 1]);
        // The span runs through the whole line, an empty one included, so the state passes on
        // unchanged.
        if (from < 0)
            return start;
    }
    return scanLine(line, language, from).state;
}

QList<SyntaxHighlighter::Token> SyntaxHighlighter::tokens(const QString &line, SourceLanguage language,
                                                          LineState start)
{
    const QList<Span> &all = spans(language);
    if (start > all.size())
        start = 0;
    QList<Token> result;
    qsizetype from = 0;
    if (start > 0) {
        const Span &open = all[start - 1];
        const qsizetype end = spanEnd(line, 0, open);
        if (end < 0) {
            // Keeps an empty line inside a span from producing a token of length 0.
            if (!line.isEmpty())
                result.append({0, line.size(), open.type});
            return result;
        }
        result.append({0, end, open.type});
        from = end;
    }
    const LineScan scan = scanLine(line, language, from);
    // The rules see only the text before an unclosed opener, so they cannot colour words or quotes
    // inside the open span.
    const qsizetype to = scan.state > 0 ? scan.openedAt : line.size();
    for (Token token : tokens(line.mid(from, to - from), language)) {
        // The rules ran on a slice, so positions count from its start. In the example above int is
        // found at 1 and moves to 5 because the slice starts at 4.
        token.start += from;
        result.append(token);
    }
    if (scan.state > 0)
        result.append({to, line.size() - to, all[scan.state - 1].type});
    return result;
}

QList<SyntaxHighlighter::Rule> SyntaxHighlighter::rules(SourceLanguage language) { return ruleList(language); }

QStringList SyntaxHighlighter::keywords(SourceLanguage language) { return keywordList(language); }

std::optional<QRegularExpression> SyntaxHighlighter::cachedRegex(const QString &pattern,
                                                                 QRegularExpression::PatternOptions options)
{
    // Unicode-aware \w and \b are always on, so they are left out of the key: "0" for no
    // options, "1" for case-insensitive.
    options &= ~QRegularExpression::UseUnicodePropertiesOption;
    const QString key = pattern + u'|' + QString::number(options.toInt());
    RegexCache &cache = regexCache();
    // Held over both lookup and insertion, so two threads asking for the same new pattern do not
    // both compile it.
    const QMutexLocker lock(&cache.mutex);
    if (const auto found = cache.expressions.constFind(key); found != cache.expressions.cend())
        return *found;
    // The caller receives a copy of this object. An invalid pattern yields nothing and is not
    // stored, so asking for it again compiles it again.
    QRegularExpression regex(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    // Compiles now, under the lock, so every later use only reads the compiled form.
    if (!regex.isValid())
        return std::nullopt;
    cache.expressions.insert(key, regex);
    return regex;
}

// Counts distinct pairs of pattern and options, not languages: the double-quoted string rule is
// the same everywhere and takes one entry.
qsizetype SyntaxHighlighter::cachedRegexCount()
{
    RegexCache &cache = regexCache();
    const QMutexLocker lock(&cache.mutex);
    return cache.expressions.size();
}
