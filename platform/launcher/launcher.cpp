// SPDX-License-Identifier: MIT
// strimble: starts reading the font configuration, then loads the program (libstrimble.so, with
// Qt and everything else) and runs it. Reading fontconfig's configuration is the longest single
// step before the first window, and the dynamic loader binding Qt's libraries the second; in one
// executable the loader has to finish before any code runs, so they would follow each other.
// Loaded from here, they go on side by side.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace {

std::jthread fontConfiguration; // joined at the latest when the program ends

void awaitFontConfiguration()
{
    if (fontConfiguration.joinable())
        fontConfiguration.join();
}

// Beside the launcher where an install or the build tree puts it, so that an install into any
// prefix finds its own library; then at the configured place.
void *loadProgram(std::string &failures)
{
    std::string places[2];
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    if (length > 0 && static_cast<size_t>(length) < sizeof self) {
        const std::filesystem::path folder =
            std::filesystem::path(std::string(self, static_cast<size_t>(length))).parent_path();
        places[0] = (folder / STRIMBLE_PROGRAM_FROM_BINDIR).lexically_normal();
    }
    places[1] = STRIMBLE_PROGRAM;
    for (const std::string &place : places) {
        if (place.empty())
            continue;
        if (void *program = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL))
            return program;
        failures += failures.empty() ? "" : "; ";
        failures += dlerror();
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        fontConfiguration = std::jthread([] { FcInit(); });
    } catch (const std::system_error &) {
        // Then the program reads it where it first needs it.
    }
    std::string failures;
    void *program = loadProgram(failures);
    if (program == nullptr) {
        std::fprintf(stderr, "strimble: cannot load the program: %s\n", failures.c_str());
        return 1;
    }
    using Adopt = void (*)(void (*)());
    using Main = int (*)(int, char **);
    const auto adopt = reinterpret_cast<Adopt>(dlsym(program, "strimbleAdoptFontConfiguration"));
    // The program's own entry point, main as it would be in an executable of its own.
    const auto run = reinterpret_cast<Main>(dlsym(program, "main"));
    if (adopt == nullptr || run == nullptr) {
        std::fprintf(stderr, "strimble: the program library lacks its entry points\n");
        return 1;
    }
    adopt(awaitFontConfiguration);
    return run(argc, argv);
}
