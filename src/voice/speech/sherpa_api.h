#pragma once

// The part of the sherpa-onnx C interface (version 1.13.4, the pinned one) that on-device
// recognition calls, bound at run time. Config structs are passed by pointer and their
// layout changes between versions, so only the pinned library may be opened; the fields
// this code never sets are kept as zeroed padding of the right size, and every config is
// zeroed before use so that the library's defaults apply.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace tuvo::sherpa {

extern "C" {

struct FeatureConfig {
  std::int32_t sample_rate;
  std::int32_t feature_dim;
};

struct OfflineModelConfig {
  const char *encoder;  // transducer
  const char *decoder;
  const char *joiner;
  unsigned char otherModelsBefore[72];
  const char *tokens;
  std::int32_t num_threads;
  std::int32_t debug;
  const char *provider;
  unsigned char otherFieldsAfter[384];
};

struct OfflineLmConfig {
  const char *model;
  float scale;
};

struct OfflineRecognizerConfig {
  FeatureConfig feat_config;
  OfflineModelConfig model_config;
  OfflineLmConfig lm_config;
  const char *decoding_method;
  std::int32_t max_active_paths;
  const char *hotwords_file;
  float hotwords_score;
  const char *rule_fsts;
  const char *rule_fars;
  float blank_penalty;
  unsigned char homophoneReplacer[24];
};

struct SileroVadConfig {
  const char *model;
  float threshold;
  float min_silence_duration;
  float min_speech_duration;
  std::int32_t window_size;
  float max_speech_duration;
};

struct VadModelConfig {
  SileroVadConfig silero_vad;
  std::int32_t sample_rate;
  std::int32_t num_threads;
  const char *provider;
  std::int32_t debug;
  unsigned char otherDetector[32];
};

struct SpeechSegment {
  std::int32_t start;
  float *samples;
  std::int32_t n;
};

struct OfflineRecognizer;
struct OfflineStream;
struct VoiceActivityDetector;

}  // extern "C"

static_assert(offsetof(OfflineModelConfig, tokens) == 96 && sizeof(OfflineModelConfig) == 504);
static_assert(offsetof(OfflineRecognizerConfig, lm_config) == 512 && offsetof(OfflineRecognizerConfig, decoding_method) == 528);
static_assert(offsetof(OfflineRecognizerConfig, blank_penalty) == 576 && sizeof(OfflineRecognizerConfig) == 608);
static_assert(offsetof(VadModelConfig, sample_rate) == 32 && offsetof(VadModelConfig, debug) == 48);
static_assert(sizeof(VadModelConfig) == 88 && sizeof(SpeechSegment) == 24);

// The library could not be opened or lacks a function.
class SherpaLoadError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The functions, looked up once; the library stays loaded for the life of the process.
struct SherpaApi {
  const OfflineRecognizer *(*createOfflineRecognizer)(const OfflineRecognizerConfig *);
  void (*destroyOfflineRecognizer)(const OfflineRecognizer *);
  const OfflineStream *(*createOfflineStream)(const OfflineRecognizer *);
  void (*destroyOfflineStream)(const OfflineStream *);
  void (*acceptWaveformOffline)(const OfflineStream *, std::int32_t sampleRate, const float *samples, std::int32_t n);
  void (*decodeOfflineStream)(const OfflineRecognizer *, const OfflineStream *);
  const char *(*getOfflineStreamResultAsJson)(const OfflineStream *);
  void (*destroyOfflineStreamResultJson)(const char *);
  const VoiceActivityDetector *(*createVoiceActivityDetector)(const VadModelConfig *, float bufferSeconds);
  void (*destroyVoiceActivityDetector)(const VoiceActivityDetector *);
  void (*vadAcceptWaveform)(const VoiceActivityDetector *, const float *samples, std::int32_t n);
  std::int32_t (*vadEmpty)(const VoiceActivityDetector *);
  const SpeechSegment *(*vadFront)(const VoiceActivityDetector *);
  void (*destroySpeechSegment)(const SpeechSegment *);
  void (*vadPop)(const VoiceActivityDetector *);
  void (*vadFlush)(const VoiceActivityDetector *);

  static constexpr char kLibraryName[] = "libsherpa-onnx-c-api.so";

  // Tries each candidate (a folder holding the library, or empty for the loader's search
  // path) in order. Throws SherpaLoadError.
  [[nodiscard]] static const SherpaApi &load(const QStringList &folders);
};

}  // namespace tuvo::sherpa
