// The noise model's cost per frame on each fixture model and the real-time factor of a
// whole cleaning, with onnxruntime (one intra-op thread) running the same models beside it:
// each side alone in shuffled repetitions, and both frame by frame in turn. onnxruntime comes
// from the pinned npm package onnxruntime-node, loaded by name at run time; without it
// its benchmarks are skipped with a message.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/clean_driver.h"
#include "engine/frame_step.h"
#include "engine/model_contract.h"

namespace {

namespace fs = std::filesystem;
using namespace tuvo::mufflet;

constexpr double kFrameSeconds = 0.01;  // one hop at 16 kHz
constexpr int kCleanSamples = 60 * 16000;

std::vector<float> random_spectrum(uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> d(0.0f, 1.0f);
  std::vector<float> v(kSpectrumValues);
  for (float &x : v) x = d(rng);
  return v;
}

fs::path fixture_path() {
  const fs::path path = fs::path(MUFFLET_FIXTURE_DIR) / "dpdfnet_sized.onnx";
  if (!fs::exists(path) && std::system(MUFFLET_FIXTURE_COMMAND) != 0) return {};
  return fs::exists(path) ? path : fs::path();
}

// --- onnxruntime through its C API, declared here for the few calls used -------------
// The API is a table of function pointers; these are the positions of the entries used.
namespace ort {
struct Status;
struct Env;
struct Session;
struct SessionOptions;
struct Value;
struct MemoryInfo;
struct ApiBase {
  const void *const *(*get_api)(uint32_t version);
  const char *(*get_version_string)();
};
enum Entry : size_t {
  kGetErrorMessage = 2,
  kCreateEnv = 3,
  kCreateSession = 7,
  kRun = 9,
  kCreateSessionOptions = 10,
  kSetIntraOpNumThreads = 24,
  kSetInterOpNumThreads = 25,
  kCreateTensorWithDataAsOrtValue = 49,
  kGetTensorMutableData = 51,
  kCreateCpuMemoryInfo = 69,
  kReleaseEnv = 92,
  kReleaseStatus = 93,
  kReleaseMemoryInfo = 94,
  kReleaseSession = 95,
  kReleaseValue = 96,
  kReleaseSessionOptions = 100,
};
constexpr uint32_t kApiVersion = 16;
constexpr int kLoggingError = 3;
constexpr int kElementFloat = 1;

class Runtime {
public:
  static std::optional<Runtime> load(std::string &why);
  template <typename Fn>
  Fn fn(Entry e) const {
    return reinterpret_cast<Fn>(const_cast<void *>(m_api[e]));
  }
  // True on success; otherwise the message goes to why.
  bool ok(Status *s, std::string &why) const {
    if (s == nullptr) return true;
    why = fn<const char *(*)(const Status *)>(kGetErrorMessage)(s);
    fn<void (*)(Status *)>(kReleaseStatus)(s);
    return false;
  }
  std::string version;

private:
  const void *const *m_api = nullptr;
};

std::optional<Runtime> Runtime::load(std::string &why) {
  std::vector<std::string> candidates;
  if (const char *p = std::getenv("MUFFLET_ONNXRUNTIME")) candidates.emplace_back(p);
  std::string cache;
  if (const char *c = std::getenv("TUVO_NPM_CACHE")) {
    cache = c;
  } else if (const char *x = std::getenv("XDG_CACHE_HOME")) {
    cache = std::string(x) + "/tuvo-notes/npm";
  } else if (const char *h = std::getenv("HOME")) {
    cache = std::string(h) + "/.cache/tuvo-notes/npm";
  }
  candidates.push_back(
      cache + "/onnxruntime-node_1.31.1/node_modules/onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1");
  candidates.emplace_back("libonnxruntime.so.1");
  void *handle = nullptr;
  for (const std::string &c : candidates) {
    handle = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
  }
  if (handle == nullptr) {
    why = "libonnxruntime.so.1 not found (run scripts/setup.sh for onnxruntime-node, or set MUFFLET_ONNXRUNTIME)";
    return std::nullopt;
  }
  using GetBase = const ApiBase *(*)();
  const auto get_base = reinterpret_cast<GetBase>(dlsym(handle, "OrtGetApiBase"));
  if (get_base == nullptr) {
    why = "OrtGetApiBase missing";
    return std::nullopt;
  }
  Runtime r;
  r.m_api = get_base()->get_api(kApiVersion);
  r.version = get_base()->get_version_string();
  if (r.m_api == nullptr) {
    why = "onnxruntime " + r.version + " lacks API version 16";
    return std::nullopt;
  }
  return r;
}

// One session on the model with one intra-op and one inter-op thread.
class Model {
public:
  static std::optional<Model> open(const Runtime &rt, const fs::path &path, std::string &why) {
    Model m(rt);
    if (!rt.ok(rt.fn<Status *(*)(int, const char *, Env **)>(kCreateEnv)(kLoggingError, "bench", &m.m_env), why))
      return std::nullopt;
    if (!rt.ok(rt.fn<Status *(*)(SessionOptions **)>(kCreateSessionOptions)(&m.m_options), why)) return std::nullopt;
    if (!rt.ok(rt.fn<Status *(*)(SessionOptions *, int)>(kSetIntraOpNumThreads)(m.m_options, 1), why))
      return std::nullopt;
    if (!rt.ok(rt.fn<Status *(*)(SessionOptions *, int)>(kSetInterOpNumThreads)(m.m_options, 1), why))
      return std::nullopt;
    if (!rt.ok(rt.fn<Status *(*)(const Env *, const char *, const SessionOptions *, Session **)>(kCreateSession)(
                   m.m_env, path.c_str(), m.m_options, &m.m_session),
               why))
      return std::nullopt;
    if (!rt.ok(rt.fn<Status *(*)(int, int, MemoryInfo **)>(kCreateCpuMemoryInfo)(0, 0, &m.m_memory), why))
      return std::nullopt;
    return m;
  }
  Model(Model &&o) noexcept
      : m_rt(o.m_rt),
        m_env(std::exchange(o.m_env, nullptr)),
        m_options(std::exchange(o.m_options, nullptr)),
        m_session(std::exchange(o.m_session, nullptr)),
        m_memory(std::exchange(o.m_memory, nullptr)) {}
  ~Model() {
    if (m_memory) m_rt.fn<void (*)(MemoryInfo *)>(kReleaseMemoryInfo)(m_memory);
    if (m_session) m_rt.fn<void (*)(Session *)>(kReleaseSession)(m_session);
    if (m_options) m_rt.fn<void (*)(SessionOptions *)>(kReleaseSessionOptions)(m_options);
    if (m_env) m_rt.fn<void (*)(Env *)>(kReleaseEnv)(m_env);
  }

  // One frame: the spectrum and the state in, the model's spectrum out, the state replaced.
  bool step(std::vector<float> &spectrum, std::vector<float> &state, std::vector<float> &out, std::string &why) {
    const int64_t spec_shape[] = {1, 1, 161, 2};
    const int64_t state_shape[] = {static_cast<int64_t>(state.size())};
    Value *inputs[2] = {nullptr, nullptr};
    Value *outputs[2] = {nullptr, nullptr};
    using CreateTensor = Status *(*)(const MemoryInfo *, void *, size_t, const int64_t *, size_t, int, Value **);
    const auto create = m_rt.fn<CreateTensor>(kCreateTensorWithDataAsOrtValue);
    const auto release = m_rt.fn<void (*)(Value *)>(kReleaseValue);
    bool good =
        m_rt.ok(create(m_memory, spectrum.data(), spectrum.size() * 4, spec_shape, 4, kElementFloat, &inputs[0]),
                why) &&
        m_rt.ok(create(m_memory, state.data(), state.size() * 4, state_shape, 1, kElementFloat, &inputs[1]), why);
    static const char *const kInputs[] = {"spec", "state_in"};
    static const char *const kOutputs[] = {"spec_e", "state_out"};
    using Run = Status *(*)(Session *, const void *, const char *const *, const Value *const *, size_t,
                            const char *const *, size_t, Value **);
    good = good && m_rt.ok(m_rt.fn<Run>(kRun)(m_session, nullptr, kInputs, inputs, 2, kOutputs, 2, outputs), why);
    if (good) {
      void *spec_e = nullptr;
      void *state_out = nullptr;
      const auto data = m_rt.fn<Status *(*)(Value *, void **)>(kGetTensorMutableData);
      good = m_rt.ok(data(outputs[0], &spec_e), why) && m_rt.ok(data(outputs[1], &state_out), why);
      if (good) {
        out.assign(static_cast<float *>(spec_e), static_cast<float *>(spec_e) + kSpectrumValues);
        std::copy_n(static_cast<float *>(state_out), state.size(), state.begin());
      }
    }
    for (Value *v : inputs)
      if (v) release(v);
    for (Value *v : outputs)
      if (v) release(v);
    return good;
  }

private:
  explicit Model(const Runtime &rt) : m_rt(rt) {}
  const Runtime &m_rt;
  Env *m_env = nullptr;
  SessionOptions *m_options = nullptr;
  Session *m_session = nullptr;
  MemoryInfo *m_memory = nullptr;
};
}  // namespace ort

// The fixture models that meet the contract; each is timed on both engines.
struct Fixture {
  std::string name;
  fs::path path;
  std::optional<NoiseModel> model;
  std::optional<ort::Model> session;  // made on first use, kept for the repetitions
  bool checked = false;
};

constexpr const char *kFullSize = "dpdfnet_sized";

std::vector<Fixture> &fixtures() {
  static std::vector<Fixture> all = [] {
    std::vector<Fixture> list;
    if (fixture_path().empty()) return list;
    for (const char *name : {"delay4", "grumix", kFullSize}) {
      Fixture f;
      f.name = name;
      f.path = fs::path(MUFFLET_FIXTURE_DIR) / (std::string(name) + ".onnx");
      CleanResult<NoiseModel> m = load_model(f.path);
      if (!m.ok()) {
        std::fprintf(stderr, "%s.onnx: %s\n", name, m.error().caller_text().c_str());
        continue;
      }
      f.model = std::move(m.value());
      list.push_back(std::move(f));
    }
    return list;
  }();
  return all;
}

Fixture *full_size() {
  for (Fixture &f : fixtures())
    if (f.name == kFullSize) return &f;
  return nullptr;
}

// CPU time of the whole process: time the scheduler gave to other programs on a busy
// machine is left out, and work on any helper thread of either engine is counted.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the loop of one side; frame_step returns false after reporting an error.
template <typename Step>
void time_frames(benchmark::State &state, Step frame_step) {
  int64_t frames = 0;
  const double cpu_start = process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!frame_step()) return;
    ++frames;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double cpu = process_cpu_seconds() - cpu_start;
  if (frames == 0) return;
  const double per_frame = took.count() / static_cast<double>(frames);
  state.counters["us_per_frame"] = per_frame * 1e6;
  state.counters["cpu_us_per_frame"] = cpu / static_cast<double>(frames) * 1e6;
  state.counters["rtf"] = per_frame / kFrameSeconds;
}

void BM_MuffletStep(benchmark::State &state, Fixture *f) {
  const NoiseModel &m = *f->model;
  std::vector<float> model_state = m.initial_state;
  const std::vector<float> spectrum = random_spectrum(1);
  time_frames(state, [&] {
    CleanResult<std::vector<float>> r = run_model_step(m, spectrum, model_state);
    if (!r.ok()) {
      state.SkipWithError(r.error().message().c_str());
      return false;
    }
    benchmark::DoNotOptimize(r.value().data());
    return true;
  });
}

// Opens the fixture's onnxruntime session once and checks that both engines compute the
// same thing before their times mean anything. False after reporting why not.
bool ready_session(benchmark::State &state, Fixture *f) {
  std::string why;
  static std::optional<ort::Runtime> runtime = ort::Runtime::load(why);
  if (!runtime) {
    state.SkipWithError(("onnxruntime skipped: " + why).c_str());
    return false;
  }
  if (!f->session) {
    std::optional<ort::Model> opened = ort::Model::open(*runtime, f->path, why);
    if (opened) f->session.emplace(std::move(*opened));
  }
  if (!f->session) {
    state.SkipWithError(("onnxruntime: " + why).c_str());
    return false;
  }
  state.SetLabel("onnxruntime " + runtime->version);
  if (f->checked) return true;
  const NoiseModel &m = *f->model;
  std::vector<float> ours = m.initial_state;
  std::vector<float> theirs = m.initial_state;
  std::vector<float> out;
  double worst = 0;
  for (uint32_t k = 0; k < 5; ++k) {
    std::vector<float> spectrum = random_spectrum(k + 10);
    CleanResult<std::vector<float>> r = run_model_step(m, spectrum, ours);
    if (!r.ok() || !f->session->step(spectrum, theirs, out, why)) {
      state.SkipWithError(("cross-check failed: " + why).c_str());
      return false;
    }
    for (size_t i = 0; i < out.size(); ++i) worst = std::max(worst, std::fabs(double(out[i]) - r.value()[i]));
  }
  std::printf("%s: largest difference between the engines' spectra over 5 frames: %.3g\n", f->name.c_str(), worst);
  f->checked = true;
  return true;
}

void BM_OnnxruntimeStep(benchmark::State &state, Fixture *f) {
  if (!ready_session(state, f)) return;
  std::string why;
  std::vector<float> out;
  std::vector<float> spectrum = random_spectrum(1);
  std::vector<float> model_state = f->model->initial_state;
  time_frames(state, [&] {
    if (!f->session->step(spectrum, model_state, out, why)) {
      state.SkipWithError(why.c_str());
      return false;
    }
    benchmark::DoNotOptimize(out.data());
    return true;
  });
}

// Per-frame times of the paired run, in microseconds: libmufflet's, then onnxruntime's.
std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> g_paired;

// The two engines frame by frame in turn (which goes first alternates), each frame timed
// alone: both meet the same moments of whatever else the machine is doing, and the
// medians of thousands of frames pass over the frames that other work interrupted.
void BM_PairedSteps(benchmark::State &state, Fixture *f) {
  if (!ready_session(state, f)) return;
  const NoiseModel &m = *f->model;
  std::string why;
  std::vector<float> out;
  std::vector<float> spectrum = random_spectrum(1);
  std::vector<float> ours = m.initial_state;
  std::vector<float> theirs = m.initial_state;
  auto &[ours_us, theirs_us] = g_paired[f->name];
  ours_us.clear();  // the last call is the measured one; earlier ones find the count
  theirs_us.clear();
  const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
  bool ours_first = true;
  for (auto _ : state) {
    for (int side = 0; side < 2; ++side) {
      const auto start = std::chrono::steady_clock::now();
      if ((side == 0) == ours_first) {
        CleanResult<std::vector<float>> r = run_model_step(m, spectrum, ours);
        if (!r.ok()) {
          state.SkipWithError(r.error().message().c_str());
          return;
        }
        benchmark::DoNotOptimize(r.value().data());
        ours_us.push_back(seconds(start, std::chrono::steady_clock::now()) * 1e6);
      } else {
        if (!f->session->step(spectrum, theirs, out, why)) {
          state.SkipWithError(why.c_str());
          return;
        }
        benchmark::DoNotOptimize(out.data());
        theirs_us.push_back(seconds(start, std::chrono::steady_clock::now()) * 1e6);
      }
    }
    ours_first = !ours_first;
  }
}

// Keeps the per-frame CPU time of every repetition (warm-up runs are not reported).
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const auto it = r.counters.find("cpu_us_per_frame");
      if (it != r.counters.end()) samples[r.run_name.function_name].push_back(it->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> samples;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The whole cleaning of a minute of audio: model load, reading, transforms, model, writing.
void BM_CleanFile(benchmark::State &state) {
  const fs::path dir = fs::temp_directory_path() / ("mufflet-clean-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream in(dir / "in.pcm", std::ios::binary);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(-12000, 12000);
    for (int i = 0; i < kCleanSamples; ++i) {
      const auto s = static_cast<uint16_t>(static_cast<int16_t>(d(rng)));
      in.put(static_cast<char>(s & 0xFF)).put(static_cast<char>(s >> 8));
    }
  }
  const int64_t frames_per_run = kCleanSamples / 160 + 1;
  int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const CleanStatus s = clean_file(full_size()->path, dir / "in.pcm", dir / "out.pcm", {});
    if (s) {
      state.SkipWithError(s->caller_text().c_str());
      break;
    }
    frames += frames_per_run;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (frames > 0) {
    const double per_frame = took.count() / static_cast<double>(frames);
    state.counters["us_per_frame"] = per_frame * 1e6;
    state.counters["rtf"] = per_frame / kFrameSeconds;
  }
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char **argv) {
  // Repetitions of the two engines run in shuffled order, so a burst of load elsewhere
  // on the machine does not land on one side only.
  std::vector<char *> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  const bool chosen = std::any_of(args.begin(), args.end(), [](const char *a) {
    return std::string_view(a).starts_with("--benchmark_enable_random_interleaving");
  });
  if (!chosen) args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  constexpr int kRepeats = 7;
  for (Fixture &f : fixtures()) {
    using Side = std::pair<const char *, void (*)(benchmark::State &, Fixture *)>;
    for (const auto &[side, fn] : {Side{"mufflet", BM_MuffletStep}, Side{"onnxruntime", BM_OnnxruntimeStep}}) {
      benchmark::RegisterBenchmark(("step/" + f.name + "/" + side).c_str(), fn, &f)
          ->Unit(benchmark::kMicrosecond)
          ->MinWarmUpTime(0.2)
          ->MinTime(0.3)
          ->Repetitions(kRepeats);
    }
  }
  for (Fixture &f : fixtures()) {
    benchmark::RegisterBenchmark(("paired/" + f.name).c_str(), BM_PairedSteps, &f)
        ->Unit(benchmark::kMicrosecond)
        ->MinWarmUpTime(0.2)
        ->MinTime(2.0);
  }
  if (full_size() != nullptr) {
    benchmark::RegisterBenchmark("clean_file/60s", BM_CleanFile)->Unit(benchmark::kMillisecond);
  } else {
    std::fprintf(stderr, "skipped: dpdfnet_sized.onnx could not be made (needs python3-onnx and numpy)\n");
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // For each model: the ratio of the medians of the repetitions' per-frame CPU time, and
  // of their minimums (the runs least disturbed by other work on the machine).
  std::printf("\n");
  for (const Fixture &f : fixtures()) {
    const auto ours = reporter.samples.find("step/" + f.name + "/mufflet");
    const auto theirs = reporter.samples.find("step/" + f.name + "/onnxruntime");
    if (ours == reporter.samples.end() || theirs == reporter.samples.end()) continue;
    const double a = median(ours->second);
    const double b = median(theirs->second);
    const double a_min = *std::min_element(ours->second.begin(), ours->second.end());
    const double b_min = *std::min_element(theirs->second.begin(), theirs->second.end());
    std::printf("%-14s CPU per frame, median of %zu: libmufflet %7.1f us, onnxruntime %7.1f us, ratio %.2f%s; "
                "best: %.1f / %.1f us, ratio %.2f\n",
                f.name.c_str(), ours->second.size(), a, b, a / b, f.name == kFullSize ? " (goal <= 0.90)" : "",
                a_min, b_min, a_min / b_min);
  }
  for (const Fixture &f : fixtures()) {
    const auto paired = g_paired.find(f.name);
    if (paired == g_paired.end() || paired->second.first.empty() || paired->second.second.empty()) continue;
    const double a = median(paired->second.first);
    const double b = median(paired->second.second);
    std::printf("%-14s frames in turn, median of %zu each: libmufflet %7.1f us, onnxruntime %7.1f us, ratio %.2f%s\n",
                f.name.c_str(), paired->second.first.size(), a, b, a / b, f.name == kFullSize ? " (goal <= 0.90)" : "");
  }
  // The sessions go before the runtime they were opened with.
  for (Fixture &f : fixtures()) f.session.reset();
  return 0;
}
