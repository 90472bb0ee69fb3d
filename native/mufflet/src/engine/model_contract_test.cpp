/*
 * Runs check_model_contract on hand-edited metadata and vorbis_window against its formula. The
 * metadata tests start from the accepted map in valid(), change or remove a few keys, and check
 * either the refusal message or the state vector that comes back. contract_error folds both
 * outcomes into one string, so that accepted and refused cases share one table.
 */
#include "engine/model_contract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tuvo::mufflet {
namespace {

// With this map the state is eight values long and starts 1, 2, followed by six zeros. The key
// named extra shows that unknown keys do not cause a refusal.
Metadata valid() {
  return {{"model_type", "dpdfnet"}, {"sample_rate", "16000"},  {"n_fft", "320"},    {"hop_length", "160"},
          {"window_length", "320"},  {"window_type", "vorbis"}, {"normalized", "0"}, {"center", "1"},
          {"pad_mode", "reflect"},   {"freq_bins", "161"},      {"state_size", "8"}, {"erb_norm_init", "1"},
          {"spec_norm_init", "2"},   {"extra", "ignored"}};
}

std::string contract_error(const Metadata &m) {
  const CleanResult<std::vector<float>> r = check_model_contract(m);
  if (r.ok()) return "accepted";
  // A non-fatal check: a wrong error kind fails the test, but the message is still returned and
  // compared.
  EXPECT_EQ(r.error().kind(), ErrorKind::Model);
  return r.error().message();
}

TEST(ModelContract, RefusesTheFirstDisagreeingKey) {
  struct Case {
    std::vector<std::pair<std::string, std::optional<std::string>>> changes;  // nullopt removes
    std::string message;
  };
  // The messages pin the order of the checks: with center missing and n_fft wrong, n_fft is the
  // one reported. They also separate a state_size that does not parse (2^64 is one past the
  // unsigned 64-bit range) from one that parses but is too large (2^64 - 1). In the last two cases
  // 2 + 3 start values exceed a state of 4, and 1 + 1 exceed a state of 1.
  const std::vector<Case> cases = {
      {{}, "accepted"},
      {{{"model_type", std::nullopt}}, "no model_type in its metadata"},
      {{{"model_type", "DPDFNET"}}, "model_type is DPDFNET, not dpdfnet"},
      {{{"sample_rate", "16000.0"}}, "sample_rate is 16000.0, not 16000"},
      {{{"center", std::nullopt}, {"n_fft", "512"}}, "n_fft is 512, not 320"},
      {{{"freq_bins", " 161"}}, "freq_bins is  161, not 161"},
      {{{"state_size", std::nullopt}}, "no state_size in its metadata"},
      {{{"state_size", "+8"}}, "accepted"},
      {{{"state_size", " 8"}}, "state_size is not a number"},
      {{{"state_size", "8 "}}, "state_size is not a number"},
      {{{"state_size", "-0"}}, "state_size is not a number"},
      {{{"state_size", "0x8"}}, "state_size is not a number"},
      {{{"state_size", "8.0"}}, "state_size is not a number"},
      {{{"state_size", "+"}}, "state_size is not a number"},
      {{{"state_size", ""}}, "state_size is not a number"},
      {{{"state_size", "18446744073709551616"}}, "state_size is not a number"},
      {{{"state_size", "18446744073709551615"}}, "its state is too large"},
      {{{"erb_norm_init", std::nullopt}}, "no erb_norm_init in its metadata"},
      {{{"spec_norm_init", std::nullopt}}, "no spec_norm_init in its metadata"},
      {{{"erb_norm_init", "1,,2"}}, "erb_norm_init has "},
      {{{"erb_norm_init", "1,2,"}}, "erb_norm_init has "},
      {{{"erb_norm_init", ""}}, "erb_norm_init has "},
      {{{"spec_norm_init", "1, x "}}, "spec_norm_init has  x "},
      {{{"spec_norm_init", "nan(1)"}}, "spec_norm_init has nan(1)"},
      {{{"spec_norm_init", "0x10"}}, "spec_norm_init has 0x10"},
      {{{"spec_norm_init", "1e"}}, "spec_norm_init has 1e"},
      {{{"spec_norm_init", "."}}, "spec_norm_init has ."},
      {{{"state_size", "4"}, {"erb_norm_init", "1,2"}, {"spec_norm_init", "3,4,5"}},
       "its start values are longer than its state"},
      {{{"state_size", "1"}}, "its start values are longer than its state"},
  };
  for (const Case &c : cases) {
    // A fresh copy for each case, so that no change leaks into the next one.
    Metadata m = valid();
    for (const auto &[key, value] : c.changes) {
      if (value)
        m[key] = *value;
      else
        m.erase(key);
    }
    EXPECT_EQ(contract_error(m), c.message) << "changes start with " << (c.changes.empty() ? "" : c.changes[0].first);
  }
}

TEST(ModelContract, InitialStateIsTheStartValuesThenZeros) {
  Metadata m = valid();
  // The erb values come first, then the spec values: 2 + 3 = 5 of them, which leaves three zeros
  // in a state of 8. Blanks around an entry are dropped, and so are the two non-ASCII bytes that
  // open the second list.
  m["erb_norm_init"] = "1.5 , -2e-1";
  m["spec_norm_init"] = "\xC2\xA0+3.,.25E+1\t,-INF";
  const CleanResult<std::vector<float>> r = check_model_contract(m);
  ASSERT_TRUE(r.ok()) << r.error().message();
  const std::vector<float> want = {1.5f, -0.2f, 3.0f, 2.5f, -std::numeric_limits<float>::infinity(), 0, 0, 0};
  EXPECT_EQ(r.value(), want);

  // Five erb values now join the three spec values, so 8 of the 9 slots are filled. 1e60 is beyond
  // the float range and becomes infinity, 1e-60 becomes 0. The values are checked one by one
  // because NaN does not equal itself.
  m["erb_norm_init"] = "Infinity,nAn,1e60,1e-60,0.1";
  m["state_size"] = "9";
  const CleanResult<std::vector<float>> s = check_model_contract(m);
  ASSERT_TRUE(s.ok()) << s.error().message();
  EXPECT_TRUE(std::isinf(s.value()[0]));
  EXPECT_TRUE(std::isnan(s.value()[1]));
  EXPECT_TRUE(std::isinf(s.value()[2]));
  EXPECT_EQ(s.value()[3], 0.0f);
  EXPECT_EQ(s.value()[4], 0.1f);  // the nearest float, not a double cut short
}

TEST(ModelContract, VorbisWindow) {
  const auto w = vorbis_window();
  EXPECT_NEAR(w[0], 3.785e-5f, 1e-8f);
  EXPECT_NEAR(w[319], 3.785e-5f, 1e-8f);
  // The exact value is about 1 - 7e-10, closer to 1 than half the float spacing there, so exact
  // equality holds.
  EXPECT_EQ(w[159], 1.0f);
  EXPECT_EQ(w[160], 1.0f);
  for (size_t i = 0; i < 160; ++i) {
    EXPECT_NEAR(w[i], w[319 - i], 1e-6f) << i;
    // The squares of two values half a window apart add up to 1, which is what lets frames that
    // overlap by 160 samples sum back to the original level when the window is applied twice.
    EXPECT_NEAR(w[i] * w[i] + w[i + 160] * w[i + 160], 1.0f, 4e-7f) << i;
    const double reference = std::sin(M_PI / 2 * std::pow(std::sin(M_PI * (i + 0.5) / 320), 2));
    EXPECT_NEAR(w[i], reference, 3e-7) << i;
  }
}

}  // namespace
}  // namespace tuvo::mufflet
