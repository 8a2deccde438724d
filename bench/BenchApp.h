#pragma once
// The application the benchmarks that paint need: offscreen unless a platform is set.

#include <QGuiApplication>

#include <cstdlib>

inline QGuiApplication& BenchApp() {
    static int argc = 1;
    static char name[] = "benchmarks";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
    return app;
}
