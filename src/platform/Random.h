// The program's one pseudo-random generator, with the contract of the C
// library's rand(): seeded once, values 0..kMax. Injectable so that tests can
// run with a fixed seed or a scripted sequence.
#pragma once

#include <cstdint>

namespace plimbo::platform {

class Random {
  public:
    static constexpr int kMax = 0x7FFFFFFF;
    virtual ~Random() = default;
    virtual void seed(std::uint32_t value) = 0;
    virtual int next() = 0;  // 0..kMax
};

// The C library's generator (srand/rand).
class StdRandom final : public Random {
  public:
    void seed(std::uint32_t value) override;
    int next() override;
};

}  // namespace plimbo::platform
