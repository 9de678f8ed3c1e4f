#pragma once

// The main() of a benchmark program that needs Qt's application object: an application of the
// given kind (QCoreApplication, QGuiApplication or QApplication) around the run. Programs that
// paint get the offscreen platform unless one is chosen, so they need no display. `registerAll`
// registers the benchmarks that can only be made once the application exists.

#include "BenchRun.h"

#include <QtCore/QCoreApplication>

#include <functional>
#include <type_traits>

template <typename Application>
int runBenchmarks(int argc, char **argv, const std::function<void()> &registerAll = {})
{
    if constexpr (!std::is_same_v<Application, QCoreApplication>) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application app(argc, argv);
    if (registerAll)
        registerAll();
    return BenchRun::runSpecified(argc, argv);
}
