#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tuvo::mufflet {

using Bytes = std::span<const uint8_t>;

// One value of the protocol-buffer wire format. Fixed64 carries nothing: no field the
// engine reads is a 64-bit fixed value.
struct WireValue {
  enum class Type : uint8_t { Varint, LengthDelimited, Fixed32, Fixed64 };
  Type type = Type::Varint;
  uint64_t varint = 0;
  uint32_t fixed32 = 0;
  Bytes bytes;
};

struct FieldHeader {
  uint64_t number = 0;
  WireValue value;
};

// Reads one message. A nested message gets its own reader over its bytes, so every
// bound is the bound of the message being read, never of the whole file.
class ProtoReader {
public:
  explicit ProtoReader(Bytes bytes) : m_bytes(bytes) {}

  [[nodiscard]] uint64_t read_varint();
  // Empty at the end of the message.
  [[nodiscard]] std::optional<FieldHeader> read_field_header();
  [[nodiscard]] Bytes read_length_delimited(uint64_t length);
  [[nodiscard]] bool at_end() const { return m_pos == m_bytes.size(); }

private:
  Bytes m_bytes;
  size_t m_pos = 0;
};

[[nodiscard]] std::string read_string(const WireValue &value);
void read_int64_list(const WireValue &value, std::vector<int64_t> &list);
void read_float_list(const WireValue &value, std::vector<float> &list);
[[nodiscard]] bool is_utf8(Bytes bytes);

}  // namespace tuvo::mufflet
