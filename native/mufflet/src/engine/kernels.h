#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/tensor.h"

namespace tuvo::mufflet {

// C += A·B for row-major A (m×k), B (k×n), C (m×n). Every C[i, j] gains its k products
// in increasing k, the running sum kept in single precision. Picks the fused 256-bit
// variant once per process when the processor has AVX2 and FMA.
void matmul_accumulate(std::span<const float> a, std::span<const float> b, uint64_t m, uint64_t k, uint64_t n,
                       std::span<float> c);
// The two variants, for tests and benchmarks; the portable one multiplies, then adds.
void matmul_accumulate_portable(std::span<const float> a, std::span<const float> b, uint64_t m, uint64_t k, uint64_t n,
                                std::span<float> c);
void matmul_accumulate_fma(std::span<const float> a, std::span<const float> b, uint64_t m, uint64_t k, uint64_t n,
                           std::span<float> c);
[[nodiscard]] bool processor_has_fma();

// The widest product kernel this processor runs; chosen once per process. All but
// Portable fuse each multiply-add, so they agree to the bit with matmul_accumulate_fma;
// Portable agrees with matmul_accumulate_portable.
enum class ProductIsa : uint8_t { Portable, Avx2Fma, Avx512 };
[[nodiscard]] ProductIsa processor_product_isa();
[[nodiscard]] bool processor_runs(ProductIsa isa);

// Work that needs no weights, done a piece at a time while a product streams its
// weights: the processor computes it while it waits for memory. Items run in increasing
// order; the product runs those queued before it, and the caller what is left (finish).
struct SideWork {
  void (*run)(void *context, uint64_t item) = nullptr;
  void *context = nullptr;
  uint64_t next = 0;
  uint64_t end = 0;

  [[nodiscard]] uint64_t left() const { return end - next; }
  void finish() {
    while (next < end) run(context, next++);
  }
};

// A constant K×N weight laid out for row-times-matrix products: panels of 64 or 128
// columns (by kernel), each panel K rows of consecutive, cache-line aligned values. A
// panel's partial sums stay in registers for the whole of K, and the weight streams from
// memory once per row, front to back. Columns that do not fill a panel are padded with
// zeros; for the 256-bit kernel, up to 48 of them join the last full panel instead, so
// the padding streamed is at most 7 columns.
class PackedMatrix {
public:
  static constexpr uint64_t kMaxPanel = 128;

  PackedMatrix() = default;
  // b is row-major K×N.
  PackedMatrix(std::span<const float> b, uint64_t k, uint64_t n, ProductIsa isa = processor_product_isa());

  // A recurrent layer's [K, 3H] weight (gates z, r, n side by side) packed by blocks of
  // hidden units: block b is three panels, the z, r and n columns of units
  // [bG, bG + G) with G the panel width, each zero-padded to G. The gate math of a block
  // can then run as soon as its three panels are done.
  [[nodiscard]] static uint64_t panel_width_for(ProductIsa isa = processor_product_isa());
  [[nodiscard]] static PackedMatrix by_gate_blocks(std::span<const float> b, uint64_t k, uint64_t hidden,
                                                   ProductIsa isa = processor_product_isa());
  // For a weight whose input rows are often zero (after a Relu): kept row by row, so a
  // product skips the rows of its zero inputs and streams only the others. Adding a zero
  // product changes a sum only when the sum is zero (its sign) or the weight is not
  // finite: rows with a non-finite value are never skipped, and columns that end at zero
  // are summed again in full.
  [[nodiscard]] static PackedMatrix by_rows(std::span<const float> b, uint64_t k, uint64_t n,
                                            ProductIsa isa = processor_product_isa());
  [[nodiscard]] bool skips_zero_rows() const { return m_rows; }

  [[nodiscard]] uint64_t rows() const { return m_k; }
  // Columns as packed: for a gate-blocked weight, 3 × G × blocks.
  [[nodiscard]] uint64_t cols() const { return m_n; }
  [[nodiscard]] uint64_t panel_width() const { return m_panel; }
  [[nodiscard]] uint64_t panel_count() const { return m_count; }
  // The first column of panel p and how many real columns it holds.
  [[nodiscard]] uint64_t panel_start(uint64_t p) const { return p * m_panel; }
  [[nodiscard]] uint64_t panel_columns(uint64_t p) const;
  // The hidden size of a gate-blocked weight, else 0.
  [[nodiscard]] uint64_t gate_units() const { return m_gate_units; }
  [[nodiscard]] ProductIsa isa() const { return m_isa; }
  // C (M×N) += A (M×K) · B, with the sums of matmul_accumulate in the same order.
  void multiply_accumulate(std::span<const float> a, uint64_t m, std::span<float> c) const;
  // One row: c gains a · B on the columns of panels [first, first + count) only; side
  // work, when given, runs while the weights stream.
  void multiply_panels(std::span<const float> a, uint64_t first, uint64_t count, std::span<float> c,
                       SideWork *side = nullptr) const;

private:
  struct FreeAligned {
    void operator()(float *p) const;
  };
  static std::unique_ptr<float[], FreeAligned> allocate_weights(uint64_t bytes);
  void run_panel(const float *a, uint64_t p, float *c, SideWork *side, uint64_t every) const;
  void multiply_rows(const float *a, float *c) const;

  std::unique_ptr<float[], FreeAligned> m_panels;
  uint64_t m_k = 0;
  uint64_t m_n = 0;
  uint64_t m_panel = 64;
  uint64_t m_count = 0;
  // The width of the last panel as laid out (the others are m_panel wide).
  uint64_t m_last = 64;
  uint64_t m_gate_units = 0;
  ProductIsa m_isa = ProductIsa::Portable;
  bool m_rows = false;
  std::vector<uint8_t> m_finite_rows;  // by rows: 1 where every value of the row is finite
};

// Constant weights of one op, packed at load: Gemm's B, or a GRU's W and R per direction
// (by gate blocks).
struct PackedWeights {
  std::vector<PackedMatrix> inputs;
  std::vector<PackedMatrix> recurrent;
  // A Gemm's B also kept by rows, for the frames whose input has enough zeros that
  // skipping their rows streams less than the panels do.
  std::vector<PackedMatrix> by_rows;
};

// At least this share of zero inputs makes the weights kept by rows the faster product.
inline constexpr double kRowsZeroShare = 1.0 / 3.0;

[[nodiscard]] std::vector<int64_t> row_major_strides(const Shape &shape);

// A new row-major buffer read through a strided view (strides in elements, may be 0 or
// negative). Throws std::out_of_range when the view leaves the buffer: a caller's bug.
[[nodiscard]] std::vector<float> gather_strided(std::span<const float> data, int64_t offset, const Shape &shape,
                                                std::span<const int64_t> strides);

[[nodiscard]] Tensor permute_axes(const Tensor &tensor, std::span<const uint64_t> perm);
// Fails with "a matrix with fewer than two dimensions".
[[nodiscard]] Tensor swap_last_axes(const Tensor &tensor);
// Cuts consecutive parts along the axis from start, which advances past them.
[[nodiscard]] std::vector<Tensor> split_along_axis(const Tensor &tensor, uint64_t axis, std::span<const uint64_t> sizes,
                                                   uint64_t &start);

}  // namespace tuvo::mufflet
