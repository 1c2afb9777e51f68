#pragma once

#include "platform/Beeper.h"

// The alert sound of the desktop the window runs on.
class QtBeeper : public Beeper {
public:
    void beep() override;
};
