// Opening a shared library and finding a symbol in it: the one place where
// the embedded host and its tests differ per platform (LoadLibrary and
// GetProcAddress on Windows, dlopen and dlsym elsewhere).
#pragma once

#include <string>

// Opens the library file `path`, loading it if needed; nullptr, with the
// reason in `error`, when it cannot be loaded. Close with library_close.
void* library_open(const char* path, std::string& error);

// The library `path` only if this process has loaded it already (a module's
// dependency, say), never a second copy; nullptr, with the reason in
// `error`, otherwise. Not to be closed.
void* library_find_loaded(const char* path, std::string& error);

// The address of `name` in `library`, nullptr when it has none.
void* library_symbol(void* library, const char* name);

void library_close(void* library);
