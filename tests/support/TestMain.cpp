#include "support/TestEnvironment.h"

#include <QtWidgets/QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleMock(&argc, argv);
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
