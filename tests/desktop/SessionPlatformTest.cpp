/*
 * Runs platformForSession over a table of made-up session environments, each paired with the Qt
 * platform name it must return.
 */
#include "desktop/SessionPlatform.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case {
    const char* name;
    // Filled by position in the table: session type, Wayland display, X display, the user's
    // platform choice, then the command line, program name first.
    SessionEnvironment env;
    const char* platform; // "": Qt's own choice
};

// gtest finds this by argument-dependent lookup, so it must stay in Case's namespace; a failure
// then shows the row's name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PlatformForSession : public ::testing::TestWithParam<Case> {};

TEST_P(PlatformForSession, RunsOnXOnlyInAWaylandSessionWithXAndNoChoiceOfTheUsers) {
    const Case& c = GetParam();
    // A null and an empty QByteArray compare equal, so either satisfies a row that expects "".
    EXPECT_EQ(platformForSession(c.env), QByteArray(c.platform));
}

// With no name generator, gtest numbers the tests from 0 in row order, so a row inserted midway
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PlatformForSession,
    ::testing::Values(
        Case{"wayland_with_xwayland", {"wayland", "wayland-0", ":0", "", {"Velkor"}}, "xcb"},
        Case{"wayland_display_alone_marks_the_session", {"", "wayland-1", ":1", "", {"Velkor"}}, "xcb"},
        Case{"session_type_alone_marks_it", {"Wayland", "", ":0", "", {"Velkor"}}, "xcb"},
        // Without XWayland the window stays a Wayland one.
        Case{"wayland_without_x", {"wayland", "wayland-0", "", "", {"Velkor"}}, ""},
        Case{"x11_session", {"x11", "", ":0", "", {"Velkor"}}, ""},
        Case{"no_session_at_all", {"", "", "", "", {"Velkor"}}, ""},
        // The user's choice stands, from the environment or the command line.
        Case{"user_chose_wayland", {"wayland", "wayland-0", ":0", "wayland", {"Velkor"}}, ""},
        Case{"user_chose_offscreen", {"wayland", "wayland-0", ":0", "offscreen", {"Velkor"}}, ""},
        Case{"empty_choice_is_none", {"wayland", "wayland-0", ":0", " ", {"Velkor"}}, "xcb"},
        Case{"platform_argument",
             {"wayland", "wayland-0", ":0", "", {"Velkor", "--tune", "100", "-platform", "wayland"}},
             ""},
        Case{"platform_argument_two_dashes",
             {"wayland", "wayland-0", ":0", "", {"Velkor", "--platform", "wayland"}},
             ""},
        // The program's own name is no argument.
        Case{"program_named_like_the_option", {"wayland", "wayland-0", ":0", "", {"-platform"}}, "xcb"}));

} // namespace
