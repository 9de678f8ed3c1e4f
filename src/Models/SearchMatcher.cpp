/*
 * Prepares a query once and matches it against many texts. The constructor normalises a plain
 * query or compiles a pattern, and sets m_canMatch only when that succeeded; match relies on the
 * flag before it touches m_query or m_regex. For a pattern, match stores a deadline in the shared
 * Regex object, which the ICU callbacks read during the search, so two searches on one matcher
 * must not overlap.
 */
#include "Models/SearchMatcher.h"

#include "Support/TextScanning.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

using TimePoint = std::chrono::steady_clock::time_point;


// Wraps the string's UTF-16 buffer without copying it, so the QString must stay alive and
// unchanged as long as the alias is used.
icu::UnicodeString readOnlyAlias(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

} // namespace

// The matcher refers to the pattern, so it is declared after it and destroyed first.
struct SearchMatcher::Regex
{
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
    Clock clock;
    TimePoint deadline;

    bool beforeDeadline() const { return clock() < deadline; }
};

namespace {

// Both ICU callbacks stop the search once the deadline has passed.
UBool matchCallback(const void *context, int32_t)
{
    return static_cast<const SearchMatcher::Regex *>(context)->beforeDeadline();
}

UBool findProgressCallback(const void *context, int64_t)
{
    return static_cast<const SearchMatcher::Regex *>(context)->beforeDeadline();
}

} // namespace

SearchMatcher::SearchMatcher(const QString &query, bool useRegex, bool wholeWord, Clock clock)
    : m_useRegex(useRegex), m_wholeWord(wholeWord && !useRegex)
{
    // One piece more than the limit is enough to tell that a query is too long: 257 pieces exceed
    // 256.
    if (query.isEmpty() || graphemes(query, maximumQueryLength + 1).size() > maximumQueryLength)
        return;
    if (!m_useRegex) {
        // Composed form lets "e" plus a combining accent equal the single accented letter.
        // Whole-word queries are lower-cased here because match compares them with plain equality.
        // A pattern skips this step, and its texts are not normalised either.
        const QString normalized = query.normalized(QString::NormalizationForm_C);
        m_query = m_wholeWord ? normalized.toLower() : normalized;
        m_canMatch = true;
        return;
    }
    m_query = query;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    auto regex = std::make_unique<Regex>();
    regex->clock = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
    regex->pattern.reset(icu::RegexPattern::compile(readOnlyAlias(m_query), UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status) || !regex->pattern)
        return;
    regex->matcher.reset(regex->pattern->matcher(status));
    if (U_FAILURE(status) || !regex->matcher)
        return;
    // The callbacks keep this raw pointer. It stays valid when the unique_ptr is moved into
    // m_regex, as the object itself does not move.
    regex->matcher->setMatchCallback(matchCallback, regex.get(), status);
    regex->matcher->setFindProgressCallback(findProgressCallback, regex.get(), status);
    // ICU calls do nothing once status holds a failure, so one check covers both callbacks.
    if (U_FAILURE(status))
        return;
    m_regex = std::move(regex);
    m_canMatch = true;
}

// Defined here because deleting m_regex needs the complete Regex type.
SearchMatcher::~SearchMatcher() = default;

bool SearchMatcher::canMatch() const { return m_canMatch; }

QString SearchMatcher::boundedText(const QString &text)
{
    // A character takes at least one code unit, so a text this short cannot exceed the limit and
    // need not be split.
    if (text.size() <= maximumTextLength)
        return text;
    const QList<QStringView> characters = graphemes(text, maximumTextLength + 1);
    if (characters.size() <= maximumTextLength)
        return text;
    // The cut falls at the end of the last allowed character, never inside it: for 1500 letters
    // "a" it starts at offset 1023 and has size 1, so 1024 units are kept.
    const QStringView last = characters.at(maximumTextLength - 1);
    return text.left(qsizetype(last.data() - text.constData()) + last.size());
}

MatchResult SearchMatcher::match(const QString &candidate, int timeoutMilliseconds)
{
    if (!m_canMatch)
        return MatchResult::noMatch;
    const QString text = boundedText(candidate);
    if (!m_useRegex) {
        const QString normalized = text.normalized(QString::NormalizationForm_C);
        if (!m_wholeWord)
            return normalized.contains(m_query, Qt::CaseInsensitive) ? MatchResult::matched : MatchResult::noMatch;
        const QString lowered = normalized.toLower();
        // "feature/Login" gives "feature" and "login": the query "login" matches, "log" does not,
        // and a query containing "/" equals no piece.
        for (QStringView piece : QStringView(lowered).split(u'/')) {
            if (piece == m_query)
                return MatchResult::matched;
        }
        return MatchResult::noMatch;
    }
    const int budget = timeoutMilliseconds > 0 ? timeoutMilliseconds : defaultTimeoutMilliseconds;
    m_regex->deadline = m_regex->clock() + std::chrono::milliseconds(budget);
    // The matcher keeps a reference to the text until the next reset.
    const icu::UnicodeString input = readOnlyAlias(text);
    m_regex->matcher->reset(input);
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m_regex->matcher->find(status);
    // Let go of the text before it goes out of scope.
    static const icu::UnicodeString nothing;
    // The matcher now refers to this empty string, which is static so that it outlives the call.
    m_regex->matcher->reset(nothing);
    // Being stopped by a callback is also a failure code, so it is tested before the general
    // check, which would answer noMatch.
    if (status == U_REGEX_STOPPED_BY_CALLER)
        return MatchResult::timedOut;
    if (U_FAILURE(status))
        return MatchResult::noMatch;
    if (!found)
        return MatchResult::noMatch;
    // ICU looks at the deadline only at its callbacks: a match it reports past the deadline is
    // over budget all the same.
    return m_regex->beforeDeadline() ? MatchResult::matched : MatchResult::timedOut;
}

MatchResult matchWithDeadline(const QString &query, const QString &text, bool useRegex, bool wholeWord,
                              int timeoutMilliseconds)
{
    SearchMatcher matcher(query, useRegex, wholeWord);
    return matcher.match(text, timeoutMilliseconds);
}
