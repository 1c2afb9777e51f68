#pragma once

#include <QByteArray>
#include <benchmark/benchmark.h>

// The benchmarks' main: `App` is the Qt application the measured code needs
// (the waits run an event loop; the window needs widgets, offscreen).
template <typename App> int runBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
