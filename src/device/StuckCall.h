#pragma once

// How long the end of the hidapi thread waits for a report call still under
// way before it lets the thread finish on its own (negative: as long as the
// call takes). Its caller gave up on the call at its bound long before.
int stuckCallLetGoMs();
