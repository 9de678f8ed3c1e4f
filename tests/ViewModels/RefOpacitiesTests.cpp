/*
 * Stores tag:v1 at 0.9 and again at 0.05 with another key between, and expects two keys, the later
 * opacity, and the given default for an absent key.
 */
#include "ViewModels/RefOpacities.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(RefOpacities, AKeyStoredAgainKeepsItsPlaceAndTakesTheNewOpacity)
{
    RefOpacities opacities;
    opacities.insert(u"tag:v1"_s, 0.9);
    opacities.insert(u"localBranch:main"_s, 1.0);
    opacities.insert(u"tag:v1"_s, 0.05);

    EXPECT_EQ(opacities.size(), 2);
    EXPECT_DOUBLE_EQ(opacities.value(u"tag:v1"_s), 0.05);
    EXPECT_DOUBLE_EQ(opacities.value(u"remoteBranch:origin/main"_s, -1), -1);
    EXPECT_EQ(opacities.toHash(), (QHash<QString, double>{{u"tag:v1"_s, 0.05}, {u"localBranch:main"_s, 1.0}}));
}
