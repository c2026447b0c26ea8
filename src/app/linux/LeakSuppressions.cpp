// Built into the saver only under AddressSanitizer: the leak checker's own
// suppressions. SDL talks to the session bus through libdbus, which keeps a
// buffer for the life of the process and never frees it. That library is
// named alone, so that a leak anywhere else still fails the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
