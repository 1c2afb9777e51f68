#pragma once

// The desktop's short alert sound. The window plays it; tests count it.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};
