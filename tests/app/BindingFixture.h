#pragma once

#include "support/TestWindow.h"

#include <gtest/gtest.h>

namespace binding_test {

// The window over a plugged simulated receiver, with no poll of its own.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw.plug();
        ASSERT_TRUE(tw.radio().connected());
        quiet();
    }
    // No poll of its own falls into a test.
    void quiet() {
        tw.radio().setUpdateStateInterval(600000);
        pollTimerOf(tw.radio()).stop();
        pollTimerOf(tw.radio()).setInterval(600000);
        tw.sim->clearRequests();
    }
    Radio& radio() { return tw.radio(); }
    StationBook& stations() { return tw.stations(); }

    TestWindow tw;
};

} // namespace binding_test
