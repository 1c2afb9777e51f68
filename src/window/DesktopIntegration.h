#pragma once

#include <memory>

class Application;
class TMain;

// What the desktop offers beside the window and its tray, made by main() for
// the program's whole run. On Linux: the freedesktop notifications that stand
// in for the balloons where there is no tray, and the media player on the
// session bus (media keys, the desktop's media panels). The Windows build has
// neither: its tray shows the balloons itself, and the media keys reach the
// window as keys (`TMain`'s shortcuts, on every platform).
class DesktopIntegration {
public:
    explicit DesktopIntegration(Application& app);
    ~DesktopIntegration();
    DesktopIntegration(const DesktopIntegration&) = delete;
    DesktopIntegration& operator=(const DesktopIntegration&) = delete;

    // Before the window's FormCreate: what its tray falls back on.
    void prepare(TMain& window);
    // Once the window stands: what the desktop may drive from outside.
    void start();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
