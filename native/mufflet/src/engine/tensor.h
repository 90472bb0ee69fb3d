#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tuvo::mufflet {

enum class ElementType : uint8_t { Float32 = 0, Int64 = 1 };

using Shape = std::vector<uint64_t>;

// The one value type of the interpreter. Its data holds exactly as many values as the
// product of its dimensions; every producer keeps that, and the operators rely on it.
// Only the vector of its element type is used; the other stays empty.
struct Tensor {
  ElementType element_type = ElementType::Float32;
  Shape shape;
  std::vector<float> floats;
  std::vector<int64_t> ints;

  [[nodiscard]] static Tensor of_floats(Shape shape, std::vector<float> values);
  [[nodiscard]] static Tensor of_ints(Shape shape, std::vector<int64_t> values);
  // A float tensor of the shape with every value 0.
  [[nodiscard]] static Tensor zeros(Shape shape);

  [[nodiscard]] bool is_float() const { return element_type == ElementType::Float32; }
  [[nodiscard]] uint64_t count() const { return is_float() ? floats.size() : ints.size(); }
  [[nodiscard]] uint64_t rank() const { return shape.size(); }
};

// "[1, 161, 2]"; "[]" for a single value.
[[nodiscard]] std::string shape_text(const Shape &shape);

// The product of the dimensions, or false when a dimension is negative-looking or the
// product of the non-zero dimensions leaves the signed 64-bit range. Shapes that pass
// keep every partial product and every stride exact, so the kernels never wrap.
[[nodiscard]] bool checked_count(const Shape &shape, uint64_t &count);

// The most values one tensor made by an operator may hold (256 MiB of floats). Shapes
// derived from a model file's attributes could otherwise ask for any amount of memory.
inline constexpr uint64_t kMaxTensorValues = uint64_t{1} << 26;

// The value count of an operator's output; fails with "a tensor too large for memory".
[[nodiscard]] uint64_t output_count(const Shape &shape);

// Unchecked product; only for shapes that passed checked_count or came from a tensor.
[[nodiscard]] uint64_t shape_count(const Shape &shape);

}  // namespace tuvo::mufflet
