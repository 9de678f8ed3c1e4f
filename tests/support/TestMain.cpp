#include "support/TestEnvironment.h"

#include "Services/GitThreadPool.h"
#include "Services/LocalizationManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QThreadPool>

// 1: QCoreApplication (models, parsers, services), 2: QGuiApplication (view models),
// 3: QApplication (widgets).
#if TOVIK_TEST_APPLICATION >= 3
#include <QtWidgets/QApplication>
using TestApplication = QApplication;
#elif TOVIK_TEST_APPLICATION == 2
#include <QtGui/QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    testing::InitGoogleMock(&argc, argv);
    TestEnvironment::setUp();
    TestApplication app(argc, argv);
    // The program makes its language bundle at start; so do the tests, so that the bundle's
    // first-use log line falls into no test's recording, whichever test touches a text first.
    LocalizationManager::shared();
    const int result = RUN_ALL_TESTS();
    // Git a test left running (a reload it did not wait for) ends before the statics it reads go
    // with the program's exit, as in the program.
    gitThreadPool()->waitForDone();
    // Answers a test left queued are delivered now: destroyed with the application, an unanswered
    // promise would post to the event list that the application's destructor holds locked.
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents();
    return result;
}
