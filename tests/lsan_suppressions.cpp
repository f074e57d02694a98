// Linked into every test program. The NeXus library keeps the memory of every open that fails (a
// text or damaged file); that is not this library's leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libNeXus.so\n"; }
