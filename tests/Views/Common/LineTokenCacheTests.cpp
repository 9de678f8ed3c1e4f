/*
 * Checks a cache that keeps the syntax tokens of a text by line number. A test first calls reset
 * with the number of lines, then asks for a line's tokens; the count of tokenized lines and the
 * flag of each line show whether a kept answer came back. A second reset forgets what was kept.
 */
#include "Views/Common/LineTokenCache.h"

#include "support/SyntaxPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Token = LineTokenCache::Token;

// std::span has no operator==, so the tokens are copied into a vector that EXPECT_EQ can compare.
std::vector<Token> asVector(std::span<const Token> tokens) { return {tokens.begin(), tokens.end()}; }

} // namespace

// Stands outside the unnamed namespace, so that GoogleTest finds it by argument-dependent lookup
// in the token's own scope.
void PrintTo(const Token &token, std::ostream *os)
{
    *os << '{' << token.start << '+' << token.length << ' ';
    PrintTo(token.type(), os);
    *os << '}';
}

TEST(LineTokenCache, TokenizesALineOnceAndSortsItsTokens)
{
    LineTokenCache cache;
    cache.reset(3);
    const QString text = u"let s = \"x\" // 1"_s;
    const std::vector<Token> first = asVector(cache.tokens(1, text, SourceLanguage::swift));
    EXPECT_EQ(cache.tokenizedLineCount(), 1);
    EXPECT_TRUE(cache.isTokenized(1));
    EXPECT_FALSE(cache.isTokenized(0));

    // Comments come first in the rules, so the tokenizer finds them first; a painter wants them
    // in text order.
    const std::vector<Token> expected{{0, 3, quint8(SyntaxTokenType::keyword)},
                                      {8, 3, quint8(SyntaxTokenType::string)},
                                      {12, 4, quint8(SyntaxTokenType::comment)}};
    EXPECT_EQ(first, expected);

    // Another line's tokens never disturb a kept one.
    cache.tokens(0, u"func f()"_s, SourceLanguage::swift);
    EXPECT_EQ(asVector(cache.tokens(1, text, SourceLanguage::swift)), expected);
    EXPECT_EQ(cache.tokenizedLineCount(), 2);

    cache.reset(3);
    EXPECT_EQ(cache.tokenizedLineCount(), 0);
    EXPECT_FALSE(cache.isTokenized(1));
}

TEST(LineTokenCache, UnknownTextAndLinesOutsideTheRangeAreNeverTokenized)
{
    LineTokenCache cache;
    cache.reset(2);
    EXPECT_TRUE(cache.tokens(0, u"let x"_s, SourceLanguage::unknown).empty());
    EXPECT_TRUE(cache.tokens(1, QString(), SourceLanguage::swift).empty());
    EXPECT_TRUE(cache.tokens(2, u"let x"_s, SourceLanguage::swift).empty());
    EXPECT_TRUE(cache.tokens(-1, u"let x"_s, SourceLanguage::swift).empty());
    EXPECT_EQ(cache.tokenizedLineCount(), 0);
    EXPECT_TRUE(cache.isTokenized(0));
}

TEST(LineTokenCache, KeepsATokenLongerThanAPieceWhole)
{
    LineTokenCache cache;
    cache.reset(1);
    const QString literal = u'"' + QString(200'000, u'a') + u'"';
    const std::vector<Token> tokens = asVector(cache.tokens(0, u"x = "_s + literal + u" + 1"_s, SourceLanguage::python));
    // The string, in pieces that follow each other without a gap, then the number.
    ASSERT_GE(tokens.size(), 3u);
    // The literal starts at 4, after "x = ", and has 200,002 characters, so its pieces must end at
    // 200,006 and the number, past " + ", start at 200,009.
    quint32 end = 4;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].type(), SyntaxTokenType::string);
        EXPECT_EQ(tokens[i].start, end);
        end += tokens[i].length;
    }
    EXPECT_EQ(end, 4 + quint32(literal.size()));
    EXPECT_EQ(tokens.back().type(), SyntaxTokenType::number);
    EXPECT_EQ(tokens.back().start, end + 3);
}
