/*
 * Checks that a FileOpenPolicy and its stored text convert both ways without loss and that near
 * misses are refused.
 */
#include "Models/FileInspection.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class FileOpenPolicyRawValue : public testing::TestWithParam<std::pair<FileOpenPolicy, QString>> {};

TEST_P(FileOpenPolicyRawValue, RoundTrips)
{
    const auto &[policy, text] = GetParam();
    EXPECT_EQ(rawValue(policy), text);
    EXPECT_EQ(fileOpenPolicyFromRawValue(text), policy);
    // Policy and text must hash alike under one seed, so the hash has to come from the raw text
    // and not from the enum's number.
    EXPECT_EQ(qHash(policy, 7), qHash(text, 7));
}

INSTANTIATE_TEST_SUITE_P(Cases, FileOpenPolicyRawValue, testing::Values(
    std::pair{FileOpenPolicy::text, u"text"_s},
    std::pair{FileOpenPolicy::largeText, u"largeText"_s},
    std::pair{FileOpenPolicy::image, u"image"_s},
    std::pair{FileOpenPolicy::unsupported, u"unsupported"_s},
    std::pair{FileOpenPolicy::directory, u"directory"_s}));

TEST(FileOpenPolicy, OnlyExactTextsAreRead)
{
    // Reading neither trims nor folds case: "Image" and "text " both give nullopt, and so does the
    // empty text.
    for (const QString &text : {u"Image"_s, u"TEXT"_s, u"largetext"_s, u" text"_s, u"text "_s, u""_s,
                                u"folder"_s}) {
        EXPECT_EQ(fileOpenPolicyFromRawValue(text), std::nullopt) << text.toStdString();
    }
}
