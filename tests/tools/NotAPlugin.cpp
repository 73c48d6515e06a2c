// A perfectly loadable shared library that exports no plug-in entry point.
extern "C" __attribute__((visibility("default"))) int zeltaNotAPlugin() { return 42; }
