// The window's accessible tree inside the program, with accessibility on as a
// desktop with a screen reader has it. Qt's accessibility exists on a real
// display platform only (not on the offscreen one of the other tests): the
// test runs on X under a11y_session.py, which gives it a display and the
// accessibility bus of its own.
#include "Announcements.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // As in the other window tests: the Russian texts with the comma locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The bridge to the accessibility bus comes up in the event loop.
    QElapsedTimer waited;
    waited.start();
    while (!QAccessible::isActive() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!QAccessible::isActive()) {
        std::fprintf(stderr, "accessibility did not come on: no accessibility bus?\n");
        return 1;
    }
    Announcements::install();
    return RUN_ALL_TESTS();
}
