#pragma once

#include "window/TMain.h"
#include "support/TestApp.h"
#include "support/WindowControls.h"
#include "ui/LabelButton.h" // the type of the corner buttons

#include <memory>

// The program with its window, on the doubles of TestApp. The tray icon shows
// the balloons here, as in the program.
class TestWindow : public TestApp {
public:
    explicit TestWindow(QStringList arguments = {}, bool create = true);
    ~TestWindow() override;

    // Builds the application and the window and starts them (when not done by
    // the constructor).
    void create();
    // A receiver plugged in and left on `channel` at `volume`, its poll
    // stopped: nothing moves but what the test does.
    void plugQuiet(int channel, int volume);

    std::unique_ptr<TMain> w;
    TMain& operator*() { return *w; }
    TMain* operator->() { return w.get(); }
};
