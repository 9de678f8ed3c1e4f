/*
 * Checks that lastPathComponent gives the last name of a path with trailing slashes ignored, by
 * running one test over a table of paths and expected names.
 */
#include "Models/LastPathComponent.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ComponentCase
{
    QString path;
    QString last;
};

class LastPathComponent : public testing::TestWithParam<ComponentCase>
{
};

TEST_P(LastPathComponent, IgnoresTrailingSlashes)
{
    EXPECT_EQ(lastPathComponent(GetParam().path), GetParam().last);
}

// A path made of slashes alone, such as "///", yields a single "/" and not an empty text.
// QString's == treats null and empty alike, so the last row accepts either.
INSTANTIATE_TEST_SUITE_P(Paths, LastPathComponent,
                         testing::Values(ComponentCase{u"/home/u/repo"_s, u"repo"_s},
                                         ComponentCase{u"/home/u/repo/"_s, u"repo"_s},
                                         ComponentCase{u"/home/u/repo//"_s, u"repo"_s},
                                         ComponentCase{u"/"_s, u"/"_s},
                                         ComponentCase{u"///"_s, u"/"_s},
                                         ComponentCase{u"repo"_s, u"repo"_s},
                                         ComponentCase{u"/top"_s, u"top"_s},
                                         ComponentCase{QString(), QString()}));

} // namespace
