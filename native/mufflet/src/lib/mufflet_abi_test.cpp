// The library as the application sees it: loaded by name, driven through tm_clean only.
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using AbiFn = int32_t (*)();
using CleanFn = int32_t (*)(const char *, const char *, const char *, int32_t *, int32_t *, char *, uint64_t);

// Gives nothing when the model file does not exist, so that a test can skip instead of fail.
std::optional<fs::path> fixture(const char *name) {
  const fs::path p = fs::path(MUFFLET_FIXTURE_DIR) / name;
  if (!fs::exists(p)) return std::nullopt;
  return p;
}

// A macro rather than a function because GTEST_SKIP returns from the function it stands in, which
// has to be the test body. It declares two names, var and var_opt, so it needs a scope of its own
// and cannot be the body of an unbraced if.
#define REQUIRE_FIXTURE(var, name)                                                                            \
  const auto var##_opt = fixture(name);                                                                       \
  if (!var##_opt) GTEST_SKIP() << "fixture " << (name) << " missing: run through ctest (needs python3-onnx)"; \
  const std::string var = var##_opt->string()

// Writes the low byte first whatever the host's byte order. The odd byte, if asked for, is half a
// sample at the end.
void write_pcm(const fs::path &path, const std::vector<int16_t> &samples, bool odd_byte = false) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const int16_t s : samples) {
    const auto u = static_cast<uint16_t>(s);
    // For example, -2 is 0xFFFE as unsigned and is stored as FE FF.
    const char bytes[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    out.write(bytes, 2);
  }
  if (odd_byte) out.put('\x7F');
}

// The reverse of write_pcm. The division drops a trailing odd byte, and a file that cannot be
// opened gives an empty list.
std::vector<int16_t> read_pcm(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto lo = static_cast<uint8_t>(bytes[2 * i]);
    const auto hi = static_cast<uint8_t>(bytes[2 * i + 1]);
    // Joined as unsigned first: FE and FF make 0xFFFE, which then converts to -2.
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
  }
  return samples;
}

// Speech-like test signal: a few sines and a deterministic noise, within ±24000.
std::vector<int16_t> signal(size_t n, uint32_t seed = 1) {
  std::vector<int16_t> s(n);
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    // The unsigned arithmetic wraps modulo 2^32 by definition, so one seed gives the same noise on
    // every run.
    x = x * 1664525u + 1013904223u;
    const double t = static_cast<double>(i) / 16000.0;
    // The peaks add up to at most 9000 + 6000 + 8192 = 23192, so the cast to int16_t below cannot
    // overflow.
    const double v = 9000 * std::sin(2 * M_PI * 220 * t) + 6000 * std::sin(2 * M_PI * 1330 * t + 1) +
                     static_cast<double>(static_cast<int32_t>(x >> 16) - 32768) * 0.25;
    s[i] = static_cast<int16_t>(std::lround(v));
  }
  return s;
}

// The input read as a float and quantised again, in single precision.
int16_t requantised(int16_t s) {
  // The factors differ on purpose, 1/32768 in and 32767 out, so large values shrink by one: 32767
  // becomes 32766 and -32768 becomes -32767.
  const float v = static_cast<float>(s) * (1.0f / 32768.0f);
  return static_cast<int16_t>(std::round(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Loads the library anew for each test and gives the test a folder of its own. The function
// pointers are valid only while m_handle is open.
class MuffletLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    // RTLD_NOW resolves the library's functions at once, so an unresolved one fails here and not
    // in the middle of a test.
    m_handle = dlopen(MUFFLET_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_handle, nullptr) << dlerror();
    m_abi = reinterpret_cast<AbiFn>(dlsym(m_handle, "tm_abi"));
    m_clean = reinterpret_cast<CleanFn>(dlsym(m_handle, "tm_clean"));
    ASSERT_NE(m_abi, nullptr);
    ASSERT_NE(m_clean, nullptr);
    // The process id and the test name keep tests that run in parallel processes out of each
    // other's folders.
    m_dir = fs::temp_directory_path() / ("mufflet-abi-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed, possibly with m_dir still empty; the error_code
    // overloads keep the cleanup from throwing then.
    std::error_code ec;
    fs::permissions(m_dir, fs::perms::owner_all, ec);
    fs::remove_all(m_dir, ec);
    if (m_handle) dlclose(m_handle);
  }

  // The status starts at -1, which is no TM_ code, so a run that never happened cannot look like a
  // success.
  struct Run {
    int32_t status = -1;
    std::string message;
  };
  Run clean(const std::string &model, const fs::path &input, const fs::path &output, int32_t *progress = nullptr,
            int32_t *cancel = nullptr) const {
    char buffer[512];
    // A successful call leaves the buffer alone, so the zeros are what makes its message read as
    // empty.
    std::memset(buffer, 0, sizeof buffer);
    Run r;
    r.status = m_clean(model.c_str(), input.c_str(), output.c_str(), progress, cancel, buffer, sizeof buffer);
    r.message = buffer;
    return r;
  }
  [[nodiscard]] fs::path path(const std::string &name) const { return m_dir / name; }
  // Nothing but the inputs the test wrote: no output and no temporary file.
  void expect_no_output(const fs::path &output) const {
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(output.string() + ".part"));
    expect_no_temporaries();
  }
  // Temporary files are hidden ones in the output's folder; the tests write none.
  void expect_no_temporaries() const {
    // Looks at the top level of the test folder only, not inside its subfolders.
    for (const fs::directory_entry &e : fs::directory_iterator(m_dir))
      EXPECT_NE(e.path().filename().string().front(), '.') << "left behind: " << e.path();
  }

  void *m_handle = nullptr;
  AbiFn m_abi = nullptr;
  CleanFn m_clean = nullptr;
  fs::path m_dir;
};

TEST_F(MuffletLibrary, ExportsBothSymbolsByName) {
  EXPECT_NE(dlsym(m_handle, "tm_abi"), nullptr);
  EXPECT_NE(dlsym(m_handle, "tm_clean"), nullptr);
  EXPECT_EQ(m_abi(), 1);
  EXPECT_EQ(m_abi(), 1);
}

// The delay model hands every spectrum back four frames (640 samples) later, which the
// driver's dropped lead-in (800 padded positions) cancels out: the output is the input.
// Any fault in the window, the transforms, overlap-add, the state or the alignment shows.
TEST_F(MuffletLibrary, DelayModelReproducesTheInput) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  // 1600 is the shortest length that reaches the model. 1759 is 10 * 160 + 159, the largest
  // possible remainder, and 48077 is 300 * 160 + 77.
  for (const size_t n : {size_t{1600}, size_t{1759}, size_t{16000 * 3 + 77}}) {
    const std::vector<int16_t> in = signal(n);
    write_pcm(path("in.pcm"), in);
    int32_t progress = 0;
    const Run r = clean(model, path("in.pcm"), path("out.pcm"), &progress);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(progress, 10000);
    const std::vector<int16_t> out = read_pcm(path("out.pcm"));
    ASSERT_EQ(out.size(), n);
    // The end of the recording comes out as silence: the 640 delayed samples plus the part beyond
    // the last full 160. For n = 1759 that is 640 + 159 = 799 zeros, which leaves 960 samples to
    // compare.
    const size_t zeros = 640 + n % 160;
    int worst = 0;
    for (size_t j = 0; j + zeros < n; ++j) worst = std::max(worst, std::abs(out[j] - requantised(in[j])));
    // One step of difference is allowed, since the samples went through floating-point transforms
    // and were rounded back.
    EXPECT_LE(worst, 1) << "n = " << n;
    for (size_t j = n - zeros; j < n; ++j) ASSERT_EQ(out[j], 0) << "n = " << n << ", sample " << j;
    EXPECT_FALSE(fs::exists(path("out.pcm.part")));
  }
}

// Below 1600 samples the model is not run: the samples are only quantised again, in
// single precision. 16385 stays 16385 in float but becomes 16384 in double arithmetic.
TEST_F(MuffletLibrary, ShortInputIsOnlyRequantisedInSinglePrecision) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  // 16416 shows the float rounding: the exact product 16415.49902 lies halfway between two floats,
  // goes to 16415.5 and rounds up to 16416. For 16417 the product stays just below 16416.5 and
  // gives 16416 too.
  const std::vector<std::pair<int16_t, int16_t>> cases = {
      {0, 0},           {1, 1},           {-1, -1},       {16384, 16384},   {16385, 16385},
      {16416, 16416},   {16417, 16416},   {32767, 32766}, {-16416, -16416}, {-16417, -16416},
      {-32768, -32767}, {-16385, -16385}, {20000, 19999}, {12345, 12345},
  };
  // 1599 is the longest input that takes the short path.
  std::vector<int16_t> in(1599, 0);
  for (size_t i = 0; i < cases.size(); ++i) in[i] = cases[i].first;
  write_pcm(path("in.pcm"), in);
  // An arbitrary start value; finding it again proves that the cell was never written.
  int32_t progress = 77;
  int32_t cancel = 1;  // the short path never looks at it
  const Run r = clean(model, path("in.pcm"), path("out.pcm"), &progress, &cancel);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(progress, 77);
  const std::vector<int16_t> out = read_pcm(path("out.pcm"));
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(out[i], cases[i].second) << "input " << cases[i].first;
}

TEST_F(MuffletLibrary, EmptyAndOddInputs) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  // A lone byte is no whole sample and gives an empty output. 1700 samples and an odd byte give
  // 3400 bytes, so the extra byte is not copied.
  for (const auto &[samples, odd] : std::vector<std::pair<size_t, bool>>{{0, false}, {0, true}, {1700, true}}) {
    write_pcm(path("in.pcm"), signal(samples), odd);
    const Run r = clean(model, path("in.pcm"), path("out.pcm"));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(fs::file_size(path("out.pcm")), 2 * samples) << samples << " samples, odd byte " << odd;
  }
}

TEST_F(MuffletLibrary, CancelCellStopsTheCall) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  write_pcm(path("in.pcm"), signal(4000));
  // The rule is non-zero, not positive, hence the -1.
  for (const int32_t value : {1, -1}) {
    int32_t progress = 0;
    // Set before the call, so it is seen at the start of the first frame and progress stays 0.
    int32_t cancel = value;
    const Run r = clean(model, path("in.pcm"), path("out.pcm"), &progress, &cancel);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "cancelled");
    EXPECT_EQ(progress, 0);
    expect_no_output(path("out.pcm"));
  }
}

// Cancelled from another thread while running, as the application does.
TEST_F(MuffletLibrary, CancelWhileRunning) {
  REQUIRE_FIXTURE(model, "grumix.onnx");
  // Two minutes of sound leave plenty of frames between the first progress and the last, so the
  // cancel lands in between.
  write_pcm(path("in.pcm"), signal(16000 * 120));
  int32_t progress = 0;
  int32_t cancel = 0;
  // Waiting for the first progress value guarantees that at least one frame was done before the
  // cancel. Both cells are reached through atomic_ref, matching the library's own accesses.
  std::thread canceller([&] {
    while (std::atomic_ref<int32_t>(progress).load(std::memory_order_relaxed) == 0) std::this_thread::yield();
    std::atomic_ref<int32_t>(cancel).store(1, std::memory_order_relaxed);
  });
  const Run r = clean(model, path("in.pcm"), path("out.pcm"), &progress, &cancel);
  canceller.join();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.message, "cancelled");
  EXPECT_GT(progress, 0);
  EXPECT_LT(progress, 10000);
  expect_no_output(path("out.pcm"));
}

// Each status with its message; a failed call creates no output and leaves no
// temporary file behind.
TEST_F(MuffletLibrary, FailuresGiveStatusAndMessage) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  REQUIRE_FIXTURE(no_type, "no_model_type.onnx");
  REQUIRE_FIXTURE(short_spec, "short_spec.onnx");
  write_pcm(path("in.pcm"), signal(2000));
  fs::create_directories(path("in-dir"));
  fs::create_directories(path("out-dir"));
  std::ofstream(path("garbage.onnx")) << "not a model at all";
  // Readable and searchable but not writable: the folder can be entered, yet no file can be
  // created in it.
  fs::path locked = path("locked");
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  // Permissions do not stop root; sysfs refuses new files to everyone.
  if (access(locked.c_str(), W_OK) == 0) locked = "/sys";

  const std::string in = path("in.pcm").string();
  const std::string out = path("out.pcm").string();
  struct Case {
    std::string model, input, output;
    int32_t status;
    std::string message;  // exact, or a prefix when it ends with "*"
  };
  // Every row but the last two fails on one bad file or folder while the other arguments are good,
  // so the prefix shows which argument was blamed. The last two have no prefix: one fails while
  // the model runs, the other on the path text itself.
  const std::vector<Case> cases = {
      {model, in + "-missing", out, 3, "input: No such file or directory (os error 2)"},
      {model, path("in-dir").string(), out, 3, "input: Is a directory (os error 21)"},
      {path("none.onnx").string(), in, out, 2, "model: No such file or directory (os error 2)"},
      {path("garbage.onnx").string(), in, out, 2, "model: *"},
      {no_type, in, out, 2, "model: no model_type in its metadata"},
      {model, in, (locked / "out.pcm").string(), 4, "output: Permission denied (os error 13)"},
      {model, in, path("no-such-dir/out.pcm").string(), 4, "output: No such file or directory (os error 2)"},
      {model, in, path("out-dir").string(), 4, "output: Is a directory (os error 21)"},
      {short_spec, in, out, 5, "the model's outputs have the wrong size"},
      {model, "bad\xFF", out, 5, "a path is not UTF-8"},
  };
  for (const Case &c : cases) {
    const Run r = clean(c.model, c.input, c.output);
    EXPECT_EQ(r.status, c.status) << c.model << " " << c.input << " " << c.output << ": " << r.message;
    // The text after the prefix is left open for the garbage model because it depends on how the
    // decoder words its complaint.
    if (c.message.ends_with('*')) {
      EXPECT_TRUE(r.message.starts_with(c.message.substr(0, c.message.size() - 1))) << r.message;
      // The pattern's star counts as one character, so at least two characters must follow "model:
      // ".
      EXPECT_GT(r.message.size(), c.message.size());
    } else {
      EXPECT_EQ(r.message, c.message);
    }
    // The other rows name places where this check does not apply, such as out-dir, which exists by
    // design.
    if (c.output == out) expect_no_output(out);
  }
  EXPECT_FALSE(fs::exists(path("out-dir.part")));
  EXPECT_TRUE(fs::is_directory(path("out-dir")));
}

// The sample count comes from the file's size, which only a regular file has: anything
// else is refused before an output exists.
TEST_F(MuffletLibrary, InputThatIsNotARegularFileIsRefused) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  write_pcm(path("in.pcm"), signal(2000));
  fs::create_directories(path("empty-dir"));
  // No one opens the writing end. A blocking open for reading would wait forever, so the refusal
  // has to come without one.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  // Links are judged by their target: the one to a folder is refused like a folder, the one to a
  // recording is cleaned normally.
  fs::create_directory_symlink(path("empty-dir"), path("dir-link"));
  fs::create_symlink(path("in.pcm"), path("file-link"));
  struct Case {
    fs::path input;
    int32_t status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {path("empty-dir"), 3, "input: Is a directory (os error 21)"},
      {path("dir-link"), 3, "input: Is a directory (os error 21)"},
      {"/dev/zero", 3, "input: a character device is not a recording file"},
      {path("fifo"), 3, "input: a pipe is not a recording file"},
      {path("file-link"), 0, ""},
  };
  for (const Case &c : cases) {
    int32_t progress = 0;
    const Run r = clean(model, c.input, path("out.pcm"), &progress);
    EXPECT_EQ(r.status, c.status) << c.input;
    EXPECT_EQ(r.message, c.message) << c.input;
    if (c.status != 0) {
      EXPECT_EQ(progress, 0) << c.input;
      expect_no_output(path("out.pcm"));
    } else {
      EXPECT_EQ(fs::file_size(path("out.pcm")), 4000u);
    }
    // Removed so that the result of one row cannot satisfy or spoil the check of the next; a file
    // that does not exist is no error here.
    fs::remove(path("out.pcm"));
  }
}

// A destination that can never take the file fails before the first frame, not after
// the whole recording was cleaned.
TEST_F(MuffletLibrary, UnusableOutputFailsBeforeTheWork) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  write_pcm(path("in.pcm"), signal(16000 * 5));
  fs::create_directories(path("out-dir"));
  fs::create_directory_symlink(path("out-dir"), path("out-link"));
  struct Case {
    fs::path output;
    std::string message;
  };
  // The name of 256 bytes is one above the usual limit of 255, and in.pcm / out.pcm uses a regular
  // file as if it were a folder.
  const std::vector<Case> cases = {
      {path("out-dir"), "output: Is a directory (os error 21)"},
      {path("out-link"), "output: Is a directory (os error 21)"},
      {path(std::string(256, 'n')), "output: File name too long (os error 36)"},
      {path("in.pcm") / "out.pcm", "output: Not a directory (os error 20)"},
      {"", "output: No such file or directory (os error 2)"},
  };
  for (const Case &c : cases) {
    int32_t progress = 0;
    const Run r = clean(model, path("in.pcm"), c.output, &progress);
    EXPECT_EQ(r.status, 4) << c.output;
    EXPECT_EQ(r.message, c.message) << c.output;
    // Progress is written after every frame, so 0 shows that no frame was finished.
    EXPECT_EQ(progress, 0) << c.output;
    expect_no_temporaries();
  }
  EXPECT_TRUE(fs::is_directory(path("out-dir")));
  // Neither the folder's own path nor the link to it may lead to a file being placed inside.
  EXPECT_TRUE(fs::is_empty(path("out-dir")));
}

// Every name the folder allows works: the temporary file's name does not grow from it.
TEST_F(MuffletLibrary, LongestOutputNamesWork) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  write_pcm(path("in.pcm"), signal(2000));
  // 250 is the last length at which a five-byte ".part" suffix would still fit into 255; 251 would
  // give 256. 255 is the limit itself.
  for (const size_t length : {size_t{250}, size_t{251}, size_t{255}}) {
    // The extension takes 4 of the bytes, so the whole name has exactly the wanted length.
    const fs::path out = path(std::string(length - 4, 'o') + ".pcm");
    const Run r = clean(model, path("in.pcm"), out);
    EXPECT_EQ(r.status, 0) << length << ": " << r.message;
    EXPECT_EQ(fs::file_size(out), 4000u) << length;
    expect_no_temporaries();
  }
}

TEST_F(MuffletLibrary, NullPathsAndErrorBuffer) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  write_pcm(path("in.pcm"), signal(2000));
  const std::string in = path("in.pcm").string();
  const std::string out = path("out.pcm").string();
  char buffer[32];
  // The filler makes each byte the library writes, or leaves alone, visible.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(m_clean(nullptr, in.c_str(), out.c_str(), nullptr, nullptr, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "a path is missing");
  EXPECT_EQ(m_clean(model.c_str(), in.c_str(), nullptr, nullptr, nullptr, buffer, sizeof buffer), 5);
  expect_no_output(out);

  int32_t cancel = 1;
  std::memset(buffer, 'x', sizeof buffer);
  // The real buffer is larger than the stated 8, so a write past the stated capacity would show at
  // index 8 without leaving the array.
  EXPECT_EQ(m_clean(model.c_str(), in.c_str(), out.c_str(), nullptr, &cancel, buffer, 8), 1);
  EXPECT_STREQ(buffer, "cancell");
  EXPECT_EQ(buffer[8], 'x');
  std::memset(buffer, 'x', sizeof buffer);
  // With room for one byte only the NUL fits.
  EXPECT_EQ(m_clean(model.c_str(), in.c_str(), out.c_str(), nullptr, &cancel, buffer, 1), 1);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'x');
  std::memset(buffer, 'x', sizeof buffer);
  // Capacity 0 and a null buffer both mean that no message is wanted; the status must come back
  // all the same.
  EXPECT_EQ(m_clean(model.c_str(), in.c_str(), out.c_str(), nullptr, &cancel, buffer, 0), 1);
  EXPECT_EQ(m_clean(model.c_str(), in.c_str(), out.c_str(), nullptr, &cancel, nullptr, 64), 1);
  EXPECT_EQ(buffer[0], 'x');
  // Success leaves the buffer as it was.
  EXPECT_EQ(m_clean(model.c_str(), in.c_str(), out.c_str(), nullptr, nullptr, buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], 'x');
}

TEST_F(MuffletLibrary, PathsMustBeUtf8) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  write_pcm(path("in.pcm"), signal(2000));
  // In order: a byte that UTF-8 never uses, an overlong slash, a surrogate, a three-byte form cut
  // short by the dot of ".pcm", and a value above U+10FFFF.
  for (const char *bad : {"\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80"}) {
    const Run r = clean(model, path("in.pcm"), path(std::string("out-") + bad + ".pcm"));
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.message, "a path is not UTF-8");
  }
  // The literal is split before the "e" because a hex escape takes every hex digit that follows
  // it; unsplit, \x9F would swallow the letter.
  const fs::path named = path("gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\x99.pcm");
  const Run r = clean(model, path("in.pcm"), named);
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(fs::file_size(named), 4000u);
}

// A failure must not disturb an output that an earlier call completed.
TEST_F(MuffletLibrary, FailedCallKeepsAnEarlierOutput) {
  REQUIRE_FIXTURE(model, "delay4.onnx");
  REQUIRE_FIXTURE(short_spec, "short_spec.onnx");
  write_pcm(path("in.pcm"), signal(3000));
  ASSERT_EQ(clean(model, path("in.pcm"), path("out.pcm")).status, 0);
  const std::vector<int16_t> before = read_pcm(path("out.pcm"));
  // This model fails while it runs, not while it is loaded, so the call gets past the path and
  // model checks before it stops.
  EXPECT_EQ(clean(short_spec, path("in.pcm"), path("out.pcm")).status, 5);
  EXPECT_EQ(read_pcm(path("out.pcm")), before);
  EXPECT_FALSE(fs::exists(path("out.pcm.part")));
  expect_no_temporaries();
}

TEST_F(MuffletLibrary, TwoThreadsGiveTheSameResultsAsOneAfterTheOther) {
  REQUIRE_FIXTURE(model, "grumix.onnx");
  // Different lengths and seeds, so state leaking from one call into the other would change a
  // result.
  write_pcm(path("a.pcm"), signal(16000 * 4 + 31, 3));
  write_pcm(path("b.pcm"), signal(16000 * 5 + 7, 4));
  // The runs one after the other give the expected files for the parallel runs below.
  ASSERT_EQ(clean(model, path("a.pcm"), path("a1.pcm")).status, 0);
  ASSERT_EQ(clean(model, path("b.pcm"), path("b1.pcm")).status, 0);
  // Each thread writes only its own Run, and the results are read after both joins, so no lock is
  // needed.
  Run ra, rb;
  std::thread ta([&] { ra = clean(model, path("a.pcm"), path("a2.pcm")); });
  std::thread tb([&] { rb = clean(model, path("b.pcm"), path("b2.pcm")); });
  ta.join();
  tb.join();
  ASSERT_EQ(ra.status, 0) << ra.message;
  ASSERT_EQ(rb.status, 0) << rb.message;
  EXPECT_EQ(read_pcm(path("a1.pcm")), read_pcm(path("a2.pcm")));
  EXPECT_EQ(read_pcm(path("b1.pcm")), read_pcm(path("b2.pcm")));
  // Guards the comparison itself: a model that gave the same output for everything would pass the
  // two checks above.
  EXPECT_NE(read_pcm(path("a1.pcm")), read_pcm(path("b1.pcm")));
}

// Peak memory of a child process that cleans one file, in KiB.
long peak_kib_of_clean(CleanFn clean, const std::string &model, const fs::path &in, const fs::path &out) {
  // A process's peak only ever rises, so each measurement needs a fresh process that makes a
  // single call.
  const pid_t child = fork();
  if (child == 0) {
    char buffer[256];
    const int32_t status = clean(model.c_str(), in.c_str(), out.c_str(), nullptr, nullptr, buffer, sizeof buffer);
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
    // which would otherwise print output twice.
    _exit(status == 0 ? 0 : 1);
  }
  int wstatus = 0;
  struct rusage usage {};
  // A child that crashed or failed to clean gives -1, which the caller's check for a peak above 0
  // turns into a failure.
  if (wait4(child, &wstatus, 0, &usage) != child || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) return -1;
  return usage.ru_maxrss;
}

// Repeats one second of signal, so the test process never holds the long recording itself and does
// not inflate the memory its child starts with.
void write_long_pcm(const fs::path &path, size_t seconds) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::vector<int16_t> block = signal(16000, 9);
  std::vector<char> bytes(block.size() * 2);
  std::memcpy(bytes.data(), block.data(), bytes.size());  // little-endian host
  for (size_t s = 0; s < seconds; ++s) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(MuffletLibrary, MemoryStaysFlatFromOneMinuteToHalfAnHour) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's quarantine holds freed memory; peak RSS says nothing here";
#endif
  REQUIRE_FIXTURE(model, "delay4.onnx");
  write_long_pcm(path("short.pcm"), 60);
  write_long_pcm(path("long.pcm"), 30 * 60);
  // The short run is the baseline: it already includes the library, the model and what the child
  // inherits, so only growth with length is compared.
  const long short_peak = peak_kib_of_clean(m_clean, model, path("short.pcm"), path("short-out.pcm"));
  const long long_peak = peak_kib_of_clean(m_clean, model, path("long.pcm"), path("long-out.pcm"));
  ASSERT_GT(short_peak, 0);
  ASSERT_GT(long_peak, 0);
  // Shows that the long recording was cleaned to its end, as a truncated run could use less
  // memory.
  EXPECT_EQ(fs::file_size(path("long-out.pcm")), fs::file_size(path("long.pcm")));
  // The input alone is 57.6 MB; the call may hold a few buffers, never the recording.
  EXPECT_LE(long_peak, short_peak + 1024) << "peak RSS " << short_peak << " KiB → " << long_peak << " KiB";
}

}  // namespace
