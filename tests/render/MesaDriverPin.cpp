// Keeps Mesa's driver modules mapped for the whole run of the frame tests.
// Mesa unloads its driver with the last display; the leak checker's scan at
// exit then trips over the threads and blocks the unloaded driver left
// behind. A probe at start loads the driver, and every driver module gets
// pinned (RTLD_NODELETE) before the first test runs.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <vector>

#include "render/context/PixelFormatProbe.h"

namespace plimbo {
namespace {

class MesaDriverPin final : public ::testing::Environment {
  public:
    void SetUp() override {
        std::vector<AntialiasMode> modes;
        findPixelFormats(modes);
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void*) {
                const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
                if (name.find("_dri.so") != std::string::npos ||
                    name.find("libgallium") != std::string::npos) {
                    dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                }
                return 0;
            },
            nullptr);
    }
};

[[maybe_unused]] ::testing::Environment* const kPin =
    ::testing::AddGlobalTestEnvironment(new MesaDriverPin);

}  // namespace
}  // namespace plimbo
