// Fontconfig keeps a few blocks of its parsed configuration for the life of
// the process; they are not leaks of the drawing layer.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
