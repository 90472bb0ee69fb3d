/*
 * Splits a protocol-buffer message into fields and decodes their payloads as text, integer lists
 * or float lists. The caller loops on read_field_header, which moves past one key and its value,
 * then hands the WireValue to the read_ function that suits the field. Length-delimited values are
 * views into the caller's bytes, so those bytes must outlive them. Bad input is thrown as
 * MalformedBytes, and inside a field the address given is the field's first byte, not the byte
 * where decoding stopped.
 */
#include "engine/proto_reader.h"

#include <cstring>

#include "engine/failure.h"

namespace tuvo::mufflet {

namespace {

constexpr const char *kEndsEarly = "the file ends early, inside the field";

[[noreturn]] void fail_at(const char *what, const uint8_t *at) {
  throw MalformedBytes(what, at);
}

// Little-endian whatever the host's byte order, and free of alignment demands. The casts come
// before the shifts because a plain p[3] << 24 would shift into the sign bit of an int. The caller
// checks that four bytes are there.
uint32_t load_u32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Shared by the reader and by packed lists, which walk a view of their own.
uint64_t varint_at(Bytes bytes, size_t &pos, const uint8_t *field) {
  // Seven payload bits per byte, lowest group first: AC 02 gives 0x2C + (2 << 7) = 300. pos is the
  // caller's own cursor and ends just past the last byte read.
  uint64_t value = 0;
  for (int k = 0; k < 10; ++k) {
    if (pos >= bytes.size()) fail_at(kEndsEarly, field);
    const uint8_t byte = bytes[pos++];
    if (k == 9) {
      // Only bit 63 is left; the other payload bits of the tenth byte are dropped.
      if (byte & 0x80) fail_at("a number too long for its field", field);
      return value | (static_cast<uint64_t>(byte & 1) << 63);
    }
    value |= static_cast<uint64_t>(byte & 0x7F) << (7 * k);
    if ((byte & 0x80) == 0) return value;
  }
  return value;
}

}  // namespace

// No field is known here, so a failure points at the number's own first byte.
uint64_t ProtoReader::read_varint() {
  return varint_at(m_bytes, m_pos, m_bytes.data() + m_pos);
}

Bytes ProtoReader::read_length_delimited(uint64_t length) {
  // Compared with what is left rather than by adding to m_pos: length comes from the input and may
  // be close to 2^64, where the sum would wrap and pass.
  const uint64_t left = m_bytes.size() - m_pos;
  if (length > left) fail_at(kEndsEarly, m_field != nullptr ? m_field : m_bytes.data() + m_pos);
  Bytes view = m_bytes.subspan(m_pos, static_cast<size_t>(length));
  m_pos += static_cast<size_t>(length);
  return view;
}

std::optional<FieldHeader> ProtoReader::read_field_header() {
  if (at_end()) return std::nullopt;
  const uint8_t *field = m_bytes.data() + m_pos;
  const uint64_t key = varint_at(m_bytes, m_pos, field);
  FieldHeader header;
  // The low three bits are the wire type and the rest is the number: key 0x12 is field 2,
  // length-delimited.
  header.number = key >> 3;
  header.value.field = field;
  const unsigned wire = static_cast<unsigned>(key & 7);
  switch (wire) {
    case 0:
      header.value.type = WireValue::Type::Varint;
      header.value.varint = varint_at(m_bytes, m_pos, field);
      break;
    case 1:
      header.value.type = WireValue::Type::Fixed64;
      if (m_bytes.size() - m_pos < 8) fail_at(kEndsEarly, field);
      m_pos += 8;
      break;
    case 2: {
      header.value.type = WireValue::Type::LengthDelimited;
      const uint64_t length = varint_at(m_bytes, m_pos, field);
      // Lends the field's address to read_length_delimited for its failure; reset afterwards so
      // that a direct call reports its own position.
      m_field = field;
      header.value.bytes = read_length_delimited(length);
      m_field = nullptr;
      break;
    }
    case 5:
      header.value.type = WireValue::Type::Fixed32;
      if (m_bytes.size() - m_pos < 4) fail_at(kEndsEarly, field);
      header.value.fixed32 = load_u32(m_bytes.data() + m_pos);
      m_pos += 4;
      break;
    default:
      // Groups (3, 4) and the unassigned types 6 and 7 never occur in a model.
      fail_at("unexpected data", field);
  }
  return header;
}

// Decodes each sequence to its code point and then checks the range: E2 82 AC gives 0x20AC. Empty
// input is valid.
bool is_utf8(Bytes b) {
  size_t i = 0;
  while (i < b.size()) {
    const uint8_t c = b[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    uint32_t cp;
    // C0 and C1 could only start overlong forms of ASCII, and F5 upwards only values past
    // U+10FFFF, so neither is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The difference still counts the lead byte, so extra + 1 bytes are needed; this keeps b[i +
    // k] in bounds.
    if (b.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::string read_string(const WireValue &value) {
  if (value.type != WireValue::Type::LengthDelimited) fail_at("a number where text belongs, in the field", value.field);
  if (!is_utf8(value.bytes)) fail_at("text that is not UTF-8, in the field", value.field);
  return std::string(reinterpret_cast<const char *>(value.bytes.data()), value.bytes.size());
}

// Appends, so a list split over several fields, single or packed, builds up in order. Negative
// numbers arrive as their 64-bit two's complement, which the cast restores.
void read_int64_list(const WireValue &value, std::vector<int64_t> &list) {
  switch (value.type) {
    case WireValue::Type::Varint:
      list.push_back(static_cast<int64_t>(value.varint));
      return;
    case WireValue::Type::LengthDelimited: {
      size_t pos = 0;
      while (pos < value.bytes.size())
        list.push_back(static_cast<int64_t>(varint_at(value.bytes, pos, value.field)));
      return;
    }
    default:
      fail_at("a list of integers in the wrong form, in the field", value.field);
  }
}

void read_float_list(const WireValue &value, std::vector<float> &list) {
  auto as_float = [](uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  };
  switch (value.type) {
    case WireValue::Type::Fixed32:
      list.push_back(as_float(value.fixed32));
      return;
    case WireValue::Type::LengthDelimited:
      // A whole number of floats is what keeps load_u32 inside the view in the loop below.
      if (value.bytes.size() % 4 != 0) fail_at("a list of floats in the wrong form, in the field", value.field);
      for (size_t i = 0; i < value.bytes.size(); i += 4) list.push_back(as_float(load_u32(value.bytes.data() + i)));
      return;
    default:
      fail_at("a list of floats in the wrong form, in the field", value.field);
  }
}

}  // namespace tuvo::mufflet
