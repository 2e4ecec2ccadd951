// Loads a module whose thread-local block glibc allocates on first use, after
// filling the allocator's size class until that block starts 16 bytes into a
// page: the place where the sanitizer runtime takes the allocator's chunk
// header for a glibc 2.19 TLS header. The leak scan at exit then shows
// whether the runtime options keep it from scanning the misread range.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    std::vector<void*> filler;
    filler.reserve(100000);
    constexpr std::uintptr_t kChunkStep = 48;  // a 24-byte request with its header
    while (filler.size() < 100000) {
        void* chunk = std::malloc(24);
        filler.push_back(chunk);
        if ((reinterpret_cast<std::uintptr_t>(chunk) + kChunkStep) % 4096 == 16) {
            break;
        }
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<char* (*)()>(dlsym(module, "touchBlock"));
    if (touch == nullptr) {
        std::fprintf(stderr, "no touchBlock in %s\n", argv[1]);
        return 2;
    }
    const char* block = touch();
    std::printf("block at page offset %u\n",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block) % 4096));
    std::fflush(stdout);
    for (void* chunk : filler) {
        std::free(chunk);
    }
    return 0;
}
