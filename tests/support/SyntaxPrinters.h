/*
 * Looks up the printed word for a language or token type in a table indexed by the enum's value,
 * and prints a token as its range followed by its type.
 */
#pragma once

#include "Models/SourceLanguage.h"
#include "Models/SyntaxTokenType.h"
#include "Services/SyntaxHighlighter.h"
#include "support/QtPrinters.h"

#include <array>
#include <ostream>

// Readable languages, token types and tokens in GoogleTest's failure messages.
inline void PrintTo(SourceLanguage language, std::ostream *os)
{
    // The order must match the enum's, as the value is the index.
    static constexpr std::array names{"swift", "python", "javascript", "typescript", "go",   "rust",
                                      "c",     "cpp",    "java",       "ruby",       "kotlin", "dart",
                                      "php",   "shell",  "sql",        "html",       "css",  "yaml",
                                      "json",  "toml",   "markdown",   "dockerfile", "unknown"};
    // Stops the build when the table and the enum differ in length: 23 names need `unknown` to be
    // 22. Two names in swapped order would still pass.
    static_assert(names.size() == std::size_t(SourceLanguage::unknown) + 1);
    *os << names[std::size_t(language)];
}

inline void PrintTo(SyntaxTokenType type, std::ostream *os)
{
    static constexpr std::array names{"keyword", "type",     "string",    "comment", "number",
                                      "property", "function", "directive", "plain"};
    // Nine names, so `plain` must be 8 and stay last.
    static_assert(names.size() == std::size_t(SyntaxTokenType::plain) + 1);
    *os << names[std::size_t(type)];
}

// A token starting at 4 with length 3 and the first type prints as {4+3 keyword}.
inline void PrintTo(const SyntaxHighlighter::Token &token, std::ostream *os)
{
    *os << '{' << token.start << '+' << token.length << ' ';
    PrintTo(token.type, os);
    *os << '}';
}
