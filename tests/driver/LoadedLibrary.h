// libostrelin.so opened as a host opens it, from beside the test executable.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace ostrelin::test {

inline std::string LibraryPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libostrelin.so")
        .string();
}

class LoadedLibrary
{
public:
    LoadedLibrary()
        : handle_(dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL))
    { }
    ~LoadedLibrary()
    {
        if (handle_)
            dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }

    // The export under its name, typed as the public header declares it.
    template <typename Function>
    Function* Get(const char* name) const
    {
        return handle_ ? reinterpret_cast<Function*>(dlsym(handle_, name)) : nullptr;
    }

private:
    void* handle_;
};

} // namespace ostrelin::test

// Looks an export up with the type of its declaration; fails the test when missing.
#define HD_FUNCTION(library, name)                                                                 \
    ([&]() {                                                                                       \
        auto* function = (library).Get<decltype(name)>(#name);                                     \
        EXPECT_NE(nullptr, function) << #name << " is not exported";                               \
        return function;                                                                           \
    }())
