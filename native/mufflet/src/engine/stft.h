#pragma once

#include <array>
#include <memory>

#include "engine/clean_result.h"
#include "engine/model_contract.h"

namespace tuvo::mufflet {

// The two unscaled real transforms of length 320, planned once per cleaning call.
// Bins are interleaved: bin b's real part at 2b, its imaginary part at 2b + 1.
class Stft {
public:
  using Frame = std::array<float, kFrameLength>;
  using Bins = std::array<float, kSpectrumValues>;

  [[nodiscard]] static CleanResult<Stft> plan();

  // X[k] = Σ x[n]·e^(−2πi·kn/320), k = 0 … 160.
  void forward(const Frame &signal, Bins &bins) const;
  // The inverse over the conjugate-symmetric extension of the 161 bins: 320 times the
  // signal when given a forward result. The imaginary parts of bins 0 and 160 must be 0.
  void inverse(const Bins &bins, Frame &signal) const;

private:
  struct Plans;
  explicit Stft(std::shared_ptr<Plans> plans) : m_plans(std::move(plans)) {}
  std::shared_ptr<Plans> m_plans;
};

}  // namespace tuvo::mufflet
