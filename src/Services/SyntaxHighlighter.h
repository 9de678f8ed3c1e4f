#pragma once

#include "Models/HighlightedText.h"
#include "Models/SourceLanguage.h"
#include "Models/SyntaxTokenType.h"

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <array>
#include <optional>

class ThemeEngine;

// Colours code with a small tokenizer: each language has an ordered list of regular-expression
// rules (comments, strings, numbers, directives, keywords, capitalised type names), applied one
// after another over the whole text. A match is kept only when no earlier kept match has claimed
// any of its characters, so the rule order is a priority order: a keyword inside a string or a
// comment keeps the string's or the comment's colour.
//
// A value, cheap to copy; views hold one. tokens, rules, keywords and cachedRegex may run on any
// thread. highlight and palette read the theme engine and run on the GUI thread.
class SyntaxHighlighter
{
public:
    // One coloured span, in UTF-16 units of the text.
    struct Token
    {
        qsizetype start = 0;
        qsizetype length = 0;
        SyntaxTokenType type = SyntaxTokenType::plain;
        friend bool operator==(const Token &, const Token &) = default;
    };

    struct Rule
    {
        QString pattern;
        SyntaxTokenType type = SyntaxTokenType::plain;
        // NoPatternOption or CaseInsensitiveOption; Unicode-aware \w and \b are always on.
        QRegularExpression::PatternOptions options;
        friend bool operator==(const Rule &, const Rule &) = default;
    };

    // Without an engine the colours are those of the compiled-in fallback theme.
    explicit SyntaxHighlighter(const ThemeEngine *engine = nullptr) : m_engine(engine) {}

    // The text in the desktop's fixed-pitch font at its body text size and the plain colour,
    // with each token's range in its type's colour. Unknown text gets the base only.
    HighlightedText highlight(const QString &text, SourceLanguage language) const;

    // The current theme's syntax colours, indexed by SyntaxTokenType. Read on every call, so the
    // next highlight after a theme change uses the new theme.
    std::array<QColor, 9> palette() const;

    // In the order they were accepted: rule by rule, and within a rule in the order of the
    // matches; not sorted by position.
    static QList<Token> tokens(const QString &text, SourceLanguage language);

    // A block comment or a string that may run over several lines ("/*" to "*/", a Python
    // triple-quoted string, a JavaScript template).
    struct Span
    {
        QString open;
        QString close;
        SyntaxTokenType type = SyntaxTokenType::plain;
        // A backslash takes the next character, so an escaped closing quote does not close.
        bool escapes = false;
    };
    // The spans of a language, longer openers before their prefixes.
    static const QList<Span> &spans(SourceLanguage language);

    // What the lines before a line leave open: 0 for nothing, else 1 + the index of the open span.
    using LineState = quint8;
    // The state after a line of one line's text that starts in `start`.
    static LineState endState(QStringView line, SourceLanguage language, LineState start);
    // The tokens of one line that starts in `start`: the open span's part of it is its colour,
    // as is a span that opens on the line and runs past its end.
    static QList<Token> tokens(const QString &line, SourceLanguage language, LineState start);
    static QList<Rule> rules(SourceLanguage language);
    // Empty for the languages that have none.
    static QStringList keywords(SourceLanguage language);

    // The compiled expression, compiled once per process for each pattern and option set and kept
    // until the process ends; nothing when the pattern does not compile (nothing is kept then,
    // so the next call tries again).
    static std::optional<QRegularExpression> cachedRegex(const QString &pattern,
                                                         QRegularExpression::PatternOptions options = {});
    // How many compiled expressions the cache holds.
    static qsizetype cachedRegexCount();

private:
    const ThemeEngine *m_engine = nullptr;
};
