#include "Services/RemoteUrlValidation.h"

#include "Models/GitServiceError.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct UrlCase
{
    QString url;
    std::optional<QString> error; // the description, or none when the URL passes
};

class RemoteUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(RemoteUrl, IsCheckedOnItsTrimmedText)
{
    const UrlCase &row = GetParam();
    if (!row.error) {
        EXPECT_NO_THROW(validateRemoteURL(row.url));
        return;
    }
    try {
        validateRemoteURL(row.url);
        FAIL() << "no error for " << row.url.toStdString();
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::invalidInput);
        EXPECT_EQ(error.errorDescription(), *row.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RemoteUrl,
    testing::Values(UrlCase{QString(), u"Invalid input: URL must not be empty"_s},
                    UrlCase{u"  \t"_s, u"Invalid input: URL must not be empty"_s},
                    UrlCase{u" -x"_s, u"Invalid input: URL must not begin with '-': -x"_s},
                    UrlCase{u"\t--upload-pack=touch x\t"_s,
                            u"Invalid input: URL must not begin with '-': --upload-pack=touch x"_s},
                    UrlCase{u" https://h/r "_s, std::nullopt},
                    UrlCase{u"git@host:team/repo.git"_s, std::nullopt},
                    UrlCase{u"a-b"_s, std::nullopt},
                    // Line ends are not blanks: the text is not empty and does not begin with "-".
                    UrlCase{u"\n"_s, std::nullopt},
                    UrlCase{u"\n-x"_s, std::nullopt}));

} // namespace
