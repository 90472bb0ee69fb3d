/*
 * Wraps one kissfft plan per direction for real frames of kFrameLength samples. Copies of an Stft
 * share both plans through one pointer, and the last one frees them. Each transform copies its
 * bins between the interleaved array and kissfft's complex type.
 */
#include "engine/stft.h"

#include <kiss_fftr.h>

#include <cstring>

namespace tuvo::mufflet {

struct Stft::Plans {
  kiss_fftr_cfg forward = nullptr;
  kiss_fftr_cfg inverse = nullptr;
  ~Plans() {
    kiss_fftr_free(forward);
    kiss_fftr_free(inverse);
  }
};

// kiss_fft_cpx is two floats, so the interleaved bins are its layout exactly.
static_assert(sizeof(kiss_fft_cpx) == 2 * sizeof(float));

CleanResult<Stft> Stft::plan() {
  auto plans = std::make_shared<Plans>();
  plans->forward = kiss_fftr_alloc(static_cast<int>(kFrameLength), 0, nullptr, nullptr);
  plans->inverse = kiss_fftr_alloc(static_cast<int>(kFrameLength), 1, nullptr, nullptr);
  // If only one allocation succeeded, the Plans destructor frees it on return.
  if (plans->forward == nullptr || plans->inverse == nullptr) {
    return error_from_fft("the Fourier transform could not be planned");
  }
  return Stft(std::move(plans));
}

void Stft::forward(const Frame &signal, Bins &bins) const {
  kiss_fft_cpx out[kBins];
  kiss_fftr(m_plans->forward, signal.data(), out);
  std::memcpy(bins.data(), out, sizeof out);
}

void Stft::inverse(const Bins &bins, Frame &signal) const {
  kiss_fft_cpx in[kBins];
  std::memcpy(in, bins.data(), sizeof in);
  kiss_fftri(m_plans->inverse, in, signal.data());
}

}  // namespace tuvo::mufflet
