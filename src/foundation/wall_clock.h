#pragma once

// The current instant from the system clock, in seconds since 1970. Code that tests drive takes
// an injected clock and falls back to this one.
double wallClockNow();
