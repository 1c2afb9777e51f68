#pragma once

#include "radio/Radio.h"

// The radio's command link, for tests that put a device of their own under it
// or look at which device it talks to.
struct RadioTestAccess {
    static ReceiverLink& link(Radio& radio) { return radio.m_link; }
};
