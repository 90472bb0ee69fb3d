// Runs a libFuzzer target without libFuzzer, for ctest: every file of the given corpus
// folders, then a fixed number of seeded random and mutated inputs. A crash, sanitizer
// report or hang fails the test; a long fuzzing run uses the real fuzzer build instead.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Defined by the fuzz target this main is linked with; its return value is ignored here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

struct Rng {
  uint64_t state;
  // A xorshift step: a state of zero would stay zero for good, so the seed must be nonzero. The
  // same seed repeats the same sequence, which lets a failing run be reproduced.
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  // Gives 0 to n - 1, and 0 for n == 0, where the modulo would divide by zero.
  size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }
};

std::vector<uint8_t> readFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Applies one random change in place: flip a bit, cut the end, overwrite a byte, insert a byte, or
// repeat a chunk. Changes that need an existing byte leave empty input as it is.
void mutate(std::vector<uint8_t> &bytes, Rng &rng) {
  switch (rng.below(5)) {
    case 0:
      if (!bytes.empty()) bytes[rng.below(bytes.size())] ^= static_cast<uint8_t>(1u << rng.below(8));
      break;
    case 1:
      // The new size is 0 up to the present size, so this shortens the input or leaves it alone.
      bytes.resize(rng.below(bytes.size() + 1));
      break;
    case 2:
      if (!bytes.empty()) bytes[rng.below(bytes.size())] = static_cast<uint8_t>(rng.next());
      break;
    case 3: {
      const size_t at = rng.below(bytes.size() + 1);
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng.next()));
      break;
    }
    default:
      if (!bytes.empty()) {
        const size_t from = rng.below(bytes.size());
        // The chunk stays within the input: with 10 bytes and from 7, below(3) + 1 gives a length
        // of 1 to 3.
        const size_t len = rng.below(bytes.size() - from) + 1;
        // Copied out first, because a vector's insert may not take its source range from the same
        // vector.
        std::vector<uint8_t> chunk(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(from + len));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(rng.below(bytes.size())), chunk.begin(),
                     chunk.end());
      }
  }
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::vector<uint8_t>> corpus;
  long runs = 20000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-runs=", 0) == 0) {
      // Text that is not a number parses as 0, which leaves just the corpus inputs to run.
      runs = std::strtol(arg.c_str() + 6, nullptr, 10);
      continue;
    }
    std::error_code ec;
    // The error_code overloads return false for a path that cannot be examined, without throwing,
    // so an argument that is neither folder nor file, such as another fuzzer flag, is skipped.
    if (std::filesystem::is_directory(arg, ec)) {
      for (const auto &entry : std::filesystem::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) corpus.push_back(readFile(entry.path()));
      }
    } else if (std::filesystem::is_regular_file(arg, ec)) {
      corpus.push_back(readFile(arg));
    }
  }
  for (const auto &input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());

  Rng rng{0x9E3779B97F4A7C15ull};
  for (long i = 0; i < runs; ++i) {
    std::vector<uint8_t> input;
    // About three inputs in four start from a corpus entry and get 1 to 8 changes; the rest, or
    // all when the corpus is empty, are 0 to 511 random bytes.
    if (!corpus.empty() && rng.below(4) != 0) {
      input = corpus[rng.below(corpus.size())];
      const size_t steps = rng.below(8) + 1;
      for (size_t s = 0; s < steps; ++s) mutate(input, rng);
    } else {
      input.resize(rng.below(512));
      for (auto &b : input) b = static_cast<uint8_t>(rng.next());
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("fuzz smoke: %zu corpus inputs, %ld generated inputs, no failure\n", corpus.size(), runs);
  return 0;
}
