// The standard streams as SQLCipher's static code reads them (see
// CMakeLists.txt): two pointer variables inside the binary, set to libc's
// streams when the binary is loaded, before any database is opened.
#include <cstdio>

extern "C"
{
    __attribute__((visibility("hidden"))) FILE* pyrix_sqlcipher_stdout = stdout;
    __attribute__((visibility("hidden"))) FILE* pyrix_sqlcipher_stderr = stderr;
}
