#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/failure.h"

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
  const uint8_t *field = nullptr;  // the field's first byte, for failure texts
};

struct FieldHeader {
  uint64_t number = 0;
  WireValue value;
};

// Bytes that break the wire format, with the address of the field where it shows;
// the model reader turns the address into a byte offset in the file.
class MalformedBytes : public EngineFailure {
public:
  MalformedBytes(std::string what, const uint8_t *at) : EngineFailure(std::move(what)), m_at(at) {}
  [[nodiscard]] const uint8_t *at() const { return m_at; }

private:
  const uint8_t *m_at;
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
  const uint8_t *m_field = nullptr;  // the field being read, while its length is checked
};

[[nodiscard]] std::string read_string(const WireValue &value);
void read_int64_list(const WireValue &value, std::vector<int64_t> &list);
void read_float_list(const WireValue &value, std::vector<float> &list);
[[nodiscard]] bool is_utf8(Bytes bytes);

}  // namespace tuvo::mufflet
