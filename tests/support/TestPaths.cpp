/*
 * Supplies test folder paths from compile-time macros, decoded as UTF-8.
 */
#include "support/TestPaths.h"

QString testFixturesDir()
{
    return QString::fromUtf8(TOVIK_TEST_FIXTURES_DIR);
}

QString testSupportDir()
{
    return QString::fromUtf8(TOVIK_TEST_SUPPORT_DIR);
}
