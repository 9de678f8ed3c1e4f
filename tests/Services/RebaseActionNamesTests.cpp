/*
 * Joins allRebaseActions() and displayName() into one list and compares it whole, so an added,
 * missing or moved action fails as much as a wrong name.
 */
#include "Services/RebaseActionNames.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(RebaseActionNames, MenuShowsEachActionCapitalisedInMenuOrder)
{
    QStringList names;
    for (const RebaseAction action : allRebaseActions())
        names.append(displayName(action));
    EXPECT_EQ(names, (QStringList{u"Pick"_s, u"Reword"_s, u"Edit"_s, u"Squash"_s, u"Fixup"_s, u"Drop"_s,
                                  u"Exec"_s}));
}
