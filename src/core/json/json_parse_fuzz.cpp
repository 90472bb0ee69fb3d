// Arbitrary bytes into the parser: it must refuse or accept without crashing, and what it
// accepts must encode to a text that parses back to an equal value and the same text.
#include "core/json/json.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

[[noreturn]] void failure(const char *what, const QString &text) {
  std::fprintf(stderr, "json fuzz: %s\n%s\n", what, text.toUtf8().constData());
  std::abort();
}

void check(const tuvo::json::Value &value) {
  const QString first = tuvo::json::encode(value);
  tuvo::json::Value again;
  try {
    again = tuvo::json::parse(first);
  } catch (const tuvo::json::ParseError &e) {
    failure(e.what(), first);
  }
  if (!(again == value)) failure("value changed through encode and parse", first);
  if (tuvo::json::encode(again) != first) failure("encoding not stable", first);
  if (tuvo::json::encodeUtf8(again) != first.toUtf8()) failure("UTF-8 encoding differs", first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  try {
    check(tuvo::json::parseUtf8(bytes));
  } catch (const tuvo::json::ParseError &) {
  }
  // The same bytes read as UTF-16 reach lone surrogates and every unit value.
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
  std::optional<tuvo::json::Value> strict;
  try {
    strict = tuvo::json::parse(units);
    check(*strict);
  } catch (const tuvo::json::ParseError &) {
  }
  // The reader that keeps first keys and leaves out what nests too deep: what it gives can be
  // written back, and on text with neither it reads what the strict parser reads.
  try {
    tuvo::json::ParseReport report;
    const tuvo::json::Value lenient = tuvo::json::parse(units, tuvo::json::ParseOptions{true, true}, report);
    check(lenient);
    if (strict && report.clean() && !(lenient == *strict)) failure("lenient reading differs", tuvo::json::encode(*strict));
  } catch (const tuvo::json::ParseError &) {
    if (strict) failure("lenient reading refused what the strict one read", tuvo::json::encode(*strict));
  }
  return 0;
}
