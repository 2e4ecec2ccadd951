/*
 * Builds the QApplication while a ScalingSetAside exists: its constructor saves and removes each
 * scaling variable and sets QT_ENABLE_HIGHDPI_SCALING to 0, and its destructor puts each one back
 * as it was.
 */
#include "platform/qt/UnscaledApplication.h"

#include <QApplication>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

namespace plimbo::platform::qt {
namespace {

// The variables through which a desktop or a user scales Qt programs; Qt
// reads them once, while the application is made.
constexpr std::array<const char*, 4> kScalingVariables{"QT_ENABLE_HIGHDPI_SCALING",
                                                       "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                                       "QT_AUTO_SCREEN_SCALE_FACTOR"};

class ScalingSetAside {
  public:
    ScalingSetAside() {
        for (std::size_t i = 0; i < kScalingVariables.size(); ++i) {
            if (const char* value = std::getenv(kScalingVariables[i]); value != nullptr) {
                // An unset variable leaves its slot empty, so the destructor unsets it again
                // rather than giving it an empty value.
                saved_[i] = value;
            }
            unsetenv(kScalingVariables[i]);
        }
        // Set after the loop, which has just removed this variable along with the rest.
        setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    }
    ~ScalingSetAside() {
        for (std::size_t i = 0; i < kScalingVariables.size(); ++i) {
            if (saved_[i]) {
                setenv(kScalingVariables[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kScalingVariables[i]);
            }
        }
    }
    ScalingSetAside(const ScalingSetAside&) = delete;
    ScalingSetAside& operator=(const ScalingSetAside&) = delete;

  private:
    std::array<std::optional<std::string>, kScalingVariables.size()> saved_;
};

}  // namespace

std::unique_ptr<QApplication> makeUnscaledApplication(int& argc, char** argv) {
    // Named so that it lives until the return: the variables come back only after the QApplication
    // constructor has read them.
    const ScalingSetAside setAside;
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace plimbo::platform::qt
