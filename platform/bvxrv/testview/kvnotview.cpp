// A shared library for the runtime's tests that is no view library: it
// exports neither rotoEntry nor identifyEntry.
extern "C" __attribute__((visibility("default"))) int notAView() { return 1; }
