#pragma once

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>

// The answer of one match of a search query against one text.
enum class MatchResult { matched, noMatch, timedOut };

// A sidebar search query made ready once and matched against many texts, on any one thread at a
// time. Plain: a case-insensitive substring of the NFC texts. Whole word: the query equals, case
// aside, one of the text's pieces between "/". Regular expression (wins over whole word): an ICU
// pattern, case-insensitive, found anywhere; a pattern that does not compile matches nothing,
// and a search that outlasts its budget stops and answers timedOut.
class SearchMatcher
{
public:
    // A longer query matches nothing; a longer text is matched on its first this many characters.
    static constexpr qsizetype maximumQueryLength = 256;
    static constexpr qsizetype maximumTextLength = 1024;
    static constexpr int defaultTimeoutMilliseconds = 100;

    // The monotonic clock the budget is measured on; tests give their own.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    SearchMatcher(const QString &query, bool useRegex, bool wholeWord, Clock clock = {});
    ~SearchMatcher();
    SearchMatcher(const SearchMatcher &) = delete;
    SearchMatcher &operator=(const SearchMatcher &) = delete;

    // False for an empty query, one over the length limit, and a pattern that does not compile.
    bool canMatch() const;

    // A budget of 0 or less counts as the default.
    MatchResult match(const QString &text, int timeoutMilliseconds = defaultTimeoutMilliseconds);

    // The text cut to its first maximumTextLength user-perceived characters.
    static QString boundedText(const QString &text);

    // The compiled pattern with its clock and deadline; defined with the matcher.
    struct Regex;

private:

    QString m_query;
    bool m_useRegex;
    bool m_wholeWord;
    bool m_canMatch = false;
    std::unique_ptr<Regex> m_regex;
};

// One candidate, one query: the matcher above used once.
MatchResult matchWithDeadline(const QString &query, const QString &text, bool useRegex, bool wholeWord,
                              int timeoutMilliseconds);
