// Uniform values in [0, 1). Re-seeding mixes the seed into the generator's state
// rather than restarting it, so two seeds from the same clock reading still give
// independent values.
#pragma once

#include <cstdint>

namespace platform {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void seed(double value) = 0;
  virtual double next() = 0;  // 0 <= u < 1
};

class MixingRandom : public RandomSource {
 public:
  MixingRandom();
  void seed(double value) override;
  double next() override;

 private:
  std::uint64_t state_[4];
};

}  // namespace platform
