/*
 * Turns a model file into the NoiseModel a cleaning call works from. load_model reads the whole
 * file, has build_graph compile it, checks the metadata that comes out of the build, and only then
 * fills in the graph, the initial state and the window. The first failure ends the load and is
 * returned as an error of kind Model. The metadata check reads text in two strict ways: fixed
 * settings must match character for character, while numbers go through small parsers that accept
 * a narrower grammar than the C library.
 */
#include "engine/model_contract.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/graph_builder.h"

namespace tuvo::mufflet {
namespace {

CleanError model_error(std::string text) {
  return {ErrorKind::Model, std::move(text)};
}

struct ContractEntry {
  const char *key;
  const char *value;
};

// These texts must agree with the constants in the header, such as 320 with kFrameLength, 160 with
// kHop and 161 with kBins, so change both together. Entries are checked in this order, and the
// first mismatch is the one reported.
constexpr ContractEntry kContract[] = {
    {"model_type", "dpdfnet"}, {"sample_rate", "16000"},  {"n_fft", "320"},    {"hop_length", "160"},
    {"window_length", "320"},  {"window_type", "vorbis"}, {"normalized", "0"}, {"center", "1"},
    {"pad_mode", "reflect"},   {"freq_bins", "161"},
};

// Appends chunks until read returns 0, so the size is not needed in advance. An empty file gives
// an empty vector, not an error.
CleanResult<std::vector<uint8_t>> read_whole_file(const std::filesystem::path &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return model_error(io_text(errno));
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal arrived before any byte was read, so trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, so the cause is kept first.
      const int e = errno;
      ::close(fd);
      return model_error(io_text(e));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

// The Unicode White_Space characters in UTF-8.
constexpr std::string_view kWhiteSpace[] = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

// Passes repeat until one removes nothing, since a removed character can uncover one that stands
// earlier in the table: for a space, a tab and "1", the first pass takes the space and the second
// the tab. The result still points into the caller's text.
std::string_view strip(std::string_view s) {
  for (bool again = true; again;) {
    again = false;
    for (const std::string_view ws : kWhiteSpace) {
      if (s.starts_with(ws)) {
        s.remove_prefix(ws.size());
        again = true;
      }
      if (s.ends_with(ws)) {
        s.remove_suffix(ws.size());
        again = true;
      }
    }
  }
  return s;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The second argument must already be lower case; only ASCII letters of the first are folded,
// whatever the locale.
bool equals_ignoring_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// The accepted grammar is checked here; the conversion itself (nearest float, overflow
// to infinity) is the C library's, in the C locale so that a point is the decimal point.
bool parse_float(std::string_view text, float &out) {
  std::string_view body = text;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  const bool special =
      equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity") || equals_ignoring_case(body, "nan");
  if (!special) {
    size_t i = 0, digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
      ++i;
      while (i < body.size() && is_digit(body[i])) ++i, ++digits;
    }
    // Digits on both sides of the point count together: "5." and ".5" pass, "." and an empty text
    // fail.
    if (digits == 0) return false;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
      ++i;
      if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
      size_t exponent_digits = 0;
      while (i < body.size() && is_digit(body[i])) ++i, ++exponent_digits;
      if (exponent_digits == 0) return false;
    }
    // Leftover characters fail here, which keeps out forms strtof would take, such as "0x10".
    if (i != body.size()) return false;
  }
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
  // strtof_l needs a terminating null, which a view into a longer list does not have.
  const std::string copy(text);
  out = strtof_l(copy.c_str(), nullptr, c_locale);
  return true;
}

CleanResult<uint64_t> parse_state_size(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return model_error("state_size is not a number");
  uint64_t value = 0;
  for (const char c : text) {
    if (!is_digit(c)) return model_error("state_size is not a number");
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so value never wraps. With value 1844674407370955161, digit 5
    // gives exactly UINT64_MAX and passes, while digit 6 lowers the limit to 1844674407370955160
    // and fails.
    if (value > (UINT64_MAX - digit) / 10) return model_error("state_size is not a number");
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

CleanResult<std::string> metadata_value(const Metadata &metadata, const std::string &key) {
  const auto it = metadata.find(key);
  if (it == metadata.end()) return model_error(fill("no {} in its metadata", key));
  return it->second;
}

CleanResult<std::vector<float>> metadata_float_list(const Metadata &metadata, const std::string &key) {
  CleanResult<std::string> value = metadata_value(metadata, key);
  if (!value.ok()) return value.error();
  const std::string_view text = value.value();
  std::vector<float> values;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // After a trailing comma start equals the text's size, so the last piece is empty and the list
    // is refused, as is an empty value.
    const std::string_view piece = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    float v = 0.0f;
    if (!parse_float(strip(piece), v)) return model_error(fill("{} has {}", key, piece));
    values.push_back(v);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return values;
}

CleanResult<std::vector<float>> check_model_contract(const Metadata &metadata) {
  for (const ContractEntry &entry : kContract) {
    CleanResult<std::string> value = metadata_value(metadata, entry.key);
    if (!value.ok()) return value.error();
    if (value.value() != entry.value)
      return model_error(fill("{} is {}, not {}", entry.key, value.value(), entry.value));
  }
  CleanResult<std::string> size_text = metadata_value(metadata, "state_size");
  if (!size_text.ok()) return size_text.error();
  const CleanResult<uint64_t> state_size = parse_state_size(size_text.value());
  if (!state_size.ok()) return state_size.error();
  CleanResult<std::vector<float>> erb = metadata_float_list(metadata, "erb_norm_init");
  if (!erb.ok()) return erb.error();
  CleanResult<std::vector<float>> spec = metadata_float_list(metadata, "spec_norm_init");
  if (!spec.ok()) return spec.error();
  const uint64_t starts = erb.value().size() + spec.value().size();
  if (starts > state_size.value()) return model_error("its start values are longer than its state");
  // No model step can hand back more values than one tensor may hold; a larger size
  // from the file would only ask for memory it cannot use.
  if (state_size.value() > kMaxTensorValues) return model_error("its state is too large");
  // The size checks above come first because they bound this allocation and make both copies fit.
  // With size 10 and lists of 3 and 2 values, the lists fill 0 to 2 and 3 to 4, and 5 to 9 stay
  // zero.
  std::vector<float> state(state_size.value(), 0.0f);
  std::copy(erb.value().begin(), erb.value().end(), state.begin());
  std::copy(spec.value().begin(), spec.value().end(), state.begin() + static_cast<ptrdiff_t>(erb.value().size()));
  return state;
}

std::array<float, kFrameLength> vorbis_window() {
  constexpr float h = 1.5707964f;
  std::array<float, kFrameLength> w{};
  for (size_t i = 0; i < kFrameLength; ++i) {
    const float a = (static_cast<float>(i) + 0.5f) * h / 160.0f;
    const float s = std::sin(a);
    // Squares of values 160 apart add up to 1, apart from rounding, which lets frames overlapping
    // by half sum back evenly. Regrouping the product can change the last bit.
    w[i] = std::sin((s * h) * s);
  }
  return w;
}

CleanResult<NoiseModel> load_model(const std::filesystem::path &path) {
  CleanResult<std::vector<uint8_t>> bytes = read_whole_file(path);
  if (!bytes.ok()) return bytes.error();
  Expected<BuiltGraph> built = build_graph(bytes.value());
  // The file's bytes are dropped here, so the built graph and metadata must not point into them.
  bytes.value() = {};
  if (!built.ok()) return model_error(built.error());
  CleanResult<std::vector<float>> state = check_model_contract(built.value().metadata);
  if (!state.ok()) return state.error();
  NoiseModel model;
  model.graph = std::move(built.value().graph);
  model.initial_state = std::move(state.value());
  model.window = vorbis_window();
  return model;
}

}  // namespace tuvo::mufflet
