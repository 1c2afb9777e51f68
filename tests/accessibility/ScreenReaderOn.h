#pragma once

// Accessibility switched on as a screen reader would have it, one file per
// platform.

// Before the application exists: the platform and settings it needs.
void prepareForScreenReader();
// Once it exists: waits for (or asks for) accessibility to be on.
bool screenReaderOn();
// What is missing when it did not come on.
const char* whyNoScreenReader();
