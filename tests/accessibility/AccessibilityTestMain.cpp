// The window's accessible tree inside the program, with accessibility on as a
// desktop with a screen reader has it. Qt's accessibility exists on a real
// display platform only (not on the offscreen or minimal one of the other
// tests): on Linux the test runs on X under a11y_session.py, which gives it a
// display and the accessibility bus of its own; on Windows it runs on the
// windows platform, whose accessibility is UI Automation.
#include "Announcements.h"
#include "ScreenReaderOn.h"

#include <QAccessible>
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    prepareForScreenReader();
    // As in the other window tests: the Russian texts with the comma locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!screenReaderOn()) {
        std::fprintf(stderr, "accessibility did not come on: %s\n", whyNoScreenReader());
        return 1;
    }
    Announcements::install();
    return RUN_ALL_TESTS();
}
