/*
 * Adds the window to the application fixture, and can hold a plugged receiver still for a test.
 */
#include "support/TestWindow.h"

#include "support/RadioTimers.h"

TestWindow::TestWindow(QStringList args, bool doCreate) : TestApp(std::move(args), false) {
    if (doCreate)
        create();
}

TestWindow::~TestWindow() {
    if (application && !application->closed())
        application->FormClose();
    // The window was built on a reference to the application, so it goes before the base
    // destructor frees that.
    w.reset();
}

void TestWindow::create() {
    build();
    if (!application->shouldRun())
        return;
    w = std::make_unique<TMain>(*application);
    w->FormCreate();
}

void TestWindow::plugQuiet(int channel, int volume) {
    plug();
    if (!radio().connected())
        return; // the caller's check says so
    pollTimerOf(radio()).stop();
    radio().setUpdateStateInterval(600000);
    radio().setChannel(channel);
    radio().setVolume(volume);
    TestApp::pump();
}
