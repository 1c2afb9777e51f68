#include "support/TestWindow.h"

TestWindow::TestWindow(QStringList args, bool doCreate) : TestApp(std::move(args), false) {
    if (doCreate)
        create();
}

TestWindow::~TestWindow() {
    if (application && !application->closed())
        application->FormClose();
    w.reset();
}

void TestWindow::create() {
    build();
    if (!application->shouldRun())
        return;
    w = std::make_unique<TMain>(*application);
    w->FormCreate();
}
