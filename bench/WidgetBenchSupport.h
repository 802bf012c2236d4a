#pragma once

#include <chrono>

#include <QApplication>
#include <QByteArray>

// Seconds of the steady clock since the start.
inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The one application of a widget benchmark, offscreen, made on first use. Never destroyed: as a
// static it would go after Qt's own globals, and its post routines (the user defaults' sync)
// would touch them.
inline QApplication &benchApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}
