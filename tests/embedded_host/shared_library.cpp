#include "tests/embedded_host/shared_library.h"

#if defined(_WIN32)

#include <windows.h>

namespace {

std::string last_error_text(const char* what, const char* path)
{
    return std::string(what) + " " + path + " (Windows error " +
           std::to_string(static_cast<unsigned long>(GetLastError())) + ")";
}

}  // namespace

void* library_open(const char* path, std::string& error)
{
    // The module's own folder is searched for the libraries it needs, as a
    // host searches it.
    HMODULE library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr)
        error = last_error_text("cannot load", path);
    return reinterpret_cast<void*>(library);
}

void* library_find_loaded(const char* path, std::string& error)
{
    // A loaded library is known by its file name.
    const std::string full(path);
    const std::size_t slash = full.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    HMODULE library = GetModuleHandleA(name.c_str());
    if (library == nullptr)
        error = last_error_text("not loaded:", path);
    return reinterpret_cast<void*>(library);
}

void* library_symbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void library_close(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

#else

#include <dlfcn.h>

namespace {

void* open_with(const char* path, int flags, std::string& error)
{
    void* library = dlopen(path, flags);
    if (library == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : std::string("cannot load ") + path;
    }
    return library;
}

}  // namespace

void* library_open(const char* path, std::string& error)
{
    return open_with(path, RTLD_NOW | RTLD_LOCAL, error);
}

void* library_find_loaded(const char* path, std::string& error)
{
    // RTLD_NOLOAD gives the copy already loaded; the reference it takes is
    // given back at once, since the library stays loaded for its user.
    void* library = open_with(path, RTLD_NOW | RTLD_NOLOAD, error);
    if (library != nullptr)
        dlclose(library);
    return library;
}

void* library_symbol(void* library, const char* name)
{
    return dlsym(library, name);
}

void library_close(void* library)
{
    dlclose(library);
}

#endif
