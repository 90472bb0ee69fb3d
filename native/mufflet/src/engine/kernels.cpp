/*
 * Multiplies float matrices, adding the product to what the output already holds, and rearranges
 * tensors through strided views. For repeated products PackedMatrix copies B once into a layout
 * suited to one ProductIsa, either column panels or plain rows, and later products read that copy
 * with the matching kernel. The instruction set is therefore fixed and checked when the matrix is
 * packed, not at each product. The kernels add products in increasing order of p, whatever their
 * vector width. On the tensor side, permute_axes and split_along_axis describe their result as
 * strides and leave bounds checks and copying to gather_strided.
 */
#include "engine/kernels.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <stdexcept>

#include "engine/failure.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tuvo::mufflet {

namespace {

// The products are tested for overflow before they are compared, since a wrapped one could pass: m
// = k = 2^32 would wrap to 0 and fit any buffer. Buffers larger than needed are accepted.
void check_matmul(std::span<const float> a, std::span<const float> b, uint64_t m, uint64_t k, uint64_t n,
                  std::span<float> c) {
  uint64_t mk = 0;
  uint64_t kn = 0;
  uint64_t mn = 0;
  if (__builtin_mul_overflow(m, k, &mk) || __builtin_mul_overflow(k, n, &kn) || __builtin_mul_overflow(m, n, &mn) ||
      a.size() < mk || b.size() < kn || c.size() < mn)
    throw std::out_of_range("matmul_accumulate outside its buffers");
}

#if defined(__x86_64__)
// Uses AVX2 and FMA instructions regardless of how the rest is built, so a caller has to ask
// processor_has_fma first. It takes row p of B times a single value of A and adds it to row i of
// C, which reads B in storage order.
__attribute__((target("avx2,fma"))) void matmul_fma_rows(const float *a, const float *b, uint64_t m, uint64_t k,
                                                         uint64_t n, float *c) {
  for (uint64_t i = 0; i < m; ++i) {
    float *crow = c + i * n;
    for (uint64_t p = 0; p < k; ++p) {
      const float av = a[i * k + p];
      const float *brow = b + p * n;
      const __m256 a8 = _mm256_set1_ps(av);
      uint64_t j = 0;
      // Columns go in blocks of 32, then 4, then singly: n = 39 takes one block of 32, one of 4
      // and three single columns.
      for (; j + 32 <= n; j += 32) {
        for (uint64_t q = 0; q < 32; q += 8) {
          const __m256 r = _mm256_fmadd_ps(a8, _mm256_loadu_ps(brow + j + q), _mm256_loadu_ps(crow + j + q));
          _mm256_storeu_ps(crow + j + q, r);
        }
      }
      const __m128 a4 = _mm_set1_ps(av);
      for (; j + 4 <= n; j += 4) {
        _mm_storeu_ps(crow + j, _mm_fmadd_ps(a4, _mm_loadu_ps(brow + j), _mm_loadu_ps(crow + j)));
      }
      for (; j < n; ++j) {
        // The fused scalar form rounds once, like the vector columns, so a column's result does
        // not depend on which loop handles it.
        crow[j] = _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(av), _mm_set_ss(brow[j]), _mm_set_ss(crow[j])));
      }
    }
  }
}
#endif

// Panel widths: 64 columns for the 128- and 256-bit kernels, 128 for the 512-bit one.
constexpr uint64_t kPanel = 64;
constexpr uint64_t kWidePanel = PackedMatrix::kMaxPanel;

uint64_t panel_width_of(ProductIsa isa) {
  return isa == ProductIsa::Avx512 ? kWidePanel : kPanel;
}

// One row of A against one panel: c[0, width) gains a[p]·panel[p][q] for p in increasing
// order, the partial sums held in registers from the first product to the last.
void panel_row_portable(const float *a, const float *panel, uint64_t k, float *c) {
#if defined(__x86_64__)
  // Sixteen 4-wide sums do not fit the 16 SSE registers beside the operands: two halves.
  for (uint64_t half = 0; half < kPanel; half += 32) {
    __m128 acc[8];
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) acc[q] = _mm_loadu_ps(c + half + 4 * q);
    for (uint64_t p = 0; p < k; ++p) {
      const __m128 av = _mm_set1_ps(a[p]);
      // Rows lie kPanel floats apart and half is 0 or 32, so the address stays 16-byte aligned, as
      // _mm_load_ps demands. The output has no such guarantee and uses unaligned loads and stores.
      const float *row = panel + p * kPanel + half;
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) acc[q] = _mm_add_ps(_mm_mul_ps(av, _mm_load_ps(row + 4 * q)), acc[q]);
    }
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) _mm_storeu_ps(c + half + 4 * q, acc[q]);
  }
#else
  for (uint64_t q = 0; q < kPanel; ++q) {
    // The sum starts from the old c[q] and takes the products in the same order of p as the vector
    // version.
    float sum = c[q];
    for (uint64_t p = 0; p < k; ++p) sum = a[p] * panel[p * kPanel + q] + sum;
    c[q] = sum;
  }
#endif
}

#if defined(__x86_64__)
// How far ahead of the rows being added the weights are fetched. The processor's own
// prefetching keeps up while the machine is quiet; when other programs share the caches
// and memory, fetching 8 KiB ahead keeps more of the stream in flight.
constexpr uint64_t kFetchAhead = 8192 / sizeof(float);

// Adds rows from up to but not including to into sums owned by the caller, so panel_row_avx2 can
// stop between calls for side work and carry on with the same sums. The panel has to be 32-byte
// aligned for _mm256_load_ps; a row is 8·kAcc floats, which keeps that alignment from row to row.
template <int kAcc>
__attribute__((target("avx2,fma"), always_inline)) inline void fma_rows(__m256 *acc, const float *a, const float *panel,
                                                                        uint64_t from, uint64_t to) {
  for (uint64_t p = from; p < to; ++p) {
    const __m256 av = _mm256_broadcast_ss(a + p);
    // Two vectors of 8 floats fill a 64-byte cache line, so the fetch loop steps by 2. Near the
    // end of the weights it asks for addresses past them, which a prefetch may do without
    // faulting.
    const float *row = panel + p * 8 * kAcc;
#pragma GCC unroll 16
    for (int q = 0; q < kAcc; q += 2)
      _mm_prefetch(reinterpret_cast<const char *>(row + kFetchAhead + 8 * q), _MM_HINT_T0);
#pragma GCC unroll 16
    for (int q = 0; q < kAcc; ++q) acc[q] = _mm256_fmadd_ps(av, _mm256_load_ps(row + 8 * q), acc[q]);
  }
}

// A panel of 64 columns, or of 64 + 8·kExtra when the last columns joined it. Queued
// side work runs one item every `every` rows.
template <int kExtra>
__attribute__((target("avx2,fma"))) void panel_row_avx2(const float *a, const float *panel, uint64_t k, float *c,
                                                        SideWork *side, uint64_t every) {
  constexpr int kAcc = 8 + kExtra;
  __m256 acc[kAcc];
#pragma GCC unroll 16
  for (int q = 0; q < kAcc; ++q) acc[q] = _mm256_loadu_ps(c + 8 * q);
  uint64_t p = 0;
  // Items still queued when the rows run out stay in side for the next panel. Once the queue is
  // empty, the call after this loop takes the remaining rows in one go.
  if (side != nullptr) {
    while (p < k && side->next < side->end) {
      const uint64_t stop = std::min(k, p + every);
      fma_rows<kAcc>(acc, a, panel, p, stop);
      p = stop;
      // The increment happens before run is entered, so the item already counts as taken while it
      // runs.
      side->run(side->context, side->next++);
    }
  }
  // Covers the whole panel when there is no side work, and nothing when the loop above has already
  // reached k.
  fma_rows<kAcc>(acc, a, panel, p, k);
#pragma GCC unroll 16
  for (int q = 0; q < kAcc; ++q) _mm256_storeu_ps(c + 8 * q, acc[q]);
}

// c[0, n) gains av · row[0, n), one fused multiply-add per value, while the row after
// (next, n values) is fetched: the rows a product reads are not evenly spaced, so the
// processor cannot guess them.
__attribute__((target("avx2,fma"))) void row_fma(float av, const float *row, uint64_t n, float *c, const float *next) {
  const __m256 a8 = _mm256_set1_ps(av);
  const char *ahead = reinterpret_cast<const char *>(next);
  uint64_t j = 0;
  for (; j + 32 <= n; j += 32) {
    // A step of 32 floats is 128 bytes, two cache lines, and 4 * j is the byte offset of column j
    // in the next row.
    _mm_prefetch(ahead + 4 * j, _MM_HINT_T0);
    _mm_prefetch(ahead + 4 * j + 64, _MM_HINT_T0);
#pragma GCC unroll 4
    for (uint64_t q = 0; q < 32; q += 8)
      _mm256_storeu_ps(c + j + q, _mm256_fmadd_ps(a8, _mm256_loadu_ps(row + j + q), _mm256_loadu_ps(c + j + q)));
  }
  for (; j + 8 <= n; j += 8)
    _mm256_storeu_ps(c + j, _mm256_fmadd_ps(a8, _mm256_loadu_ps(row + j), _mm256_loadu_ps(c + j)));
  // Fused as in the vector loops, so that the last n mod 8 columns round the same way.
  for (; j < n; ++j) c[j] = _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(av), _mm_set_ss(row[j]), _mm_set_ss(c[j])));
}

// Columns that join the last full panel of the 256-bit kernel: at most 6 more sums, so
// that 14 sums and the broadcast row value stay in the 16 registers.
constexpr uint64_t kMaxJoined = 48;

// Eight 16-wide sums over panels of 128: enough independent chains that the products
// keep up with the weights streaming in.
__attribute__((target("avx512f"))) void panel_row_avx512(const float *a, const float *panel, uint64_t k, float *c) {
  __m512 acc[8];
#pragma GCC unroll 8
  for (int q = 0; q < 8; ++q) acc[q] = _mm512_loadu_ps(c + 16 * q);
  for (uint64_t p = 0; p < k; ++p) {
    const __m512 av = _mm512_set1_ps(a[p]);
    // A row is 128 floats, 512 bytes, so each of these loads stays on the 64-byte boundary that
    // _mm512_load_ps needs.
    const float *row = panel + p * kWidePanel;
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) acc[q] = _mm512_fmadd_ps(av, _mm512_load_ps(row + 16 * q), acc[q]);
  }
#pragma GCC unroll 8
  for (int q = 0; q < 8; ++q) _mm512_storeu_ps(c + 16 * q, acc[q]);
}
#endif

using PanelKernel = void (*)(const float *, const float *, uint64_t, float *);

// The kernels of 64- and 128-wide panels without side work (their side work runs after
// each panel).
PanelKernel panel_kernel(ProductIsa isa) {
#if defined(__x86_64__)
  if (isa == ProductIsa::Avx512) return panel_row_avx512;
#else
  (void)isa;
#endif
  // On x86-64 this serves Portable alone, since run_panel picks the Avx2Fma kernels from its own
  // table.
  return panel_row_portable;
}

bool processor_has_avx512() {
#if defined(__x86_64__)
  static const bool kHas = __builtin_cpu_supports("avx512f");
  return kHas;
#else
  return false;
#endif
}

}  // namespace

bool processor_has_fma() {
#if defined(__x86_64__)
  // Filled once; two threads racing here store the same value.
  static const bool kHas = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return kHas;
#else
  return false;
#endif
}

// Multiplies and adds as two steps, so its results can differ in the last bits from those of
// matmul_accumulate_fma.
void matmul_accumulate_portable(std::span<const float> a, std::span<const float> b, uint64_t m, uint64_t k, uint64_t n,
                                std::span<float> c) {
  check_matmul(a, b, m, k, n, c);
  for (uint64_t i = 0; i < m; ++i) {
    float *crow = c.data() + i * n;
    for (uint64_t p = 0; p < k; ++p) {
      const float av = a[i * k + p];
      const float *brow = b.data() + p * n;
      uint64_t j = 0;
#if defined(__x86_64__)
      const __m128 a4 = _mm_set1_ps(av);
      for (; j + 8 <= n; j += 8) {
        const __m128 lo = _mm_add_ps(_mm_mul_ps(a4, _mm_loadu_ps(brow + j)), _mm_loadu_ps(crow + j));
        const __m128 hi = _mm_add_ps(_mm_mul_ps(a4, _mm_loadu_ps(brow + j + 4)), _mm_loadu_ps(crow + j + 4));
        _mm_storeu_ps(crow + j, lo);
        _mm_storeu_ps(crow + j + 4, hi);
      }
#endif
      // Takes the last n mod 8 columns on x86-64, and all columns on other processors.
      for (; j < n; ++j) crow[j] = av * brow[j] + crow[j];
    }
  }
}

// Without AVX2 and FMA this still gives a product, by way of the portable version, with that
// version's rounding.
void matmul_accumulate_fma(std::span<const float> a, std::span<const float> b, uint64_t m, uint64_t k, uint64_t n,
                           std::span<float> c) {
  check_matmul(a, b, m, k, n, c);
#if defined(__x86_64__)
  if (processor_has_fma()) {
    matmul_fma_rows(a.data(), b.data(), m, k, n, c.data());
    return;
  }
#endif
  matmul_accumulate_portable(a, b, m, k, n, c);
}

// The product is added to c, so a caller that wants A·B alone has to clear c first.
void matmul_accumulate(std::span<const float> a, std::span<const float> b, uint64_t m, uint64_t k, uint64_t n,
                       std::span<float> c) {
  if (processor_has_fma()) {
    matmul_accumulate_fma(a, b, m, k, n, c);
  } else {
    matmul_accumulate_portable(a, b, m, k, n, c);
  }
}

// Tries the widest set first. Avx512 also asks for AVX2 and FMA, because multiply_rows uses the
// 256-bit row_fma for both vector choices.
ProductIsa processor_product_isa() {
  if (processor_has_fma() && processor_has_avx512()) return ProductIsa::Avx512;
  if (processor_has_fma()) return ProductIsa::Avx2Fma;
  return ProductIsa::Portable;
}

bool processor_runs(ProductIsa isa) {
  switch (isa) {
    case ProductIsa::Portable:
      return true;
    case ProductIsa::Avx2Fma:
      return processor_has_fma();
    case ProductIsa::Avx512:
      return processor_has_fma() && processor_has_avx512();
  }
  // Reached only for a value outside the enumerators, which then counts as not runnable.
  return false;
}

// Memory from std::aligned_alloc has to go back through std::free; the default deleter would call
// delete[] on it.
void PackedMatrix::FreeAligned::operator()(float *p) const {
  std::free(p);
}

std::unique_ptr<float[], PackedMatrix::FreeAligned> PackedMatrix::allocate_weights(uint64_t bytes) {
  // A frame streams every weight once; on 4 KiB pages a large weight costs a TLB miss
  // every 1024 values, so large ones ask for huge pages (before the first touch).
  constexpr uint64_t kHuge = uint64_t{2} << 20;
  // Large means from 512 KiB up, a quarter of a huge page.
  const bool huge = bytes >= kHuge / 4;
  const uint64_t align = huge ? kHuge : 64;
  // std::aligned_alloc wants a size that is a multiple of the alignment. 100 bytes become 128, and
  // 600 KiB become a full 2 MiB.
  bytes = (bytes + align - 1) / align * align;
  std::unique_ptr<float[], FreeAligned> memory(static_cast<float *>(std::aligned_alloc(align, bytes)));
  if (!memory) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  // This is advice only: if the kernel declines, the memory works with ordinary pages, so the
  // result is dropped.
  if (huge) (void)::madvise(memory.get(), bytes, MADV_HUGEPAGE);
#endif
  return memory;
}

// Copies B, k rows of n columns, into panels stored one after the other, each holding its k rows
// back to back. The source is not needed afterwards. All panels but the last are m_panel wide; the
// last is m_last wide and may hold padding.
PackedMatrix::PackedMatrix(std::span<const float> b, uint64_t k, uint64_t n, ProductIsa isa)
    : m_k(k), m_n(n), m_panel(panel_width_of(isa)), m_isa(isa) {
  if (!processor_runs(isa)) throw std::invalid_argument("PackedMatrix for a kernel this processor lacks");
  uint64_t kn = 0;
  if (__builtin_mul_overflow(k, n, &kn) || b.size() < kn) throw std::out_of_range("PackedMatrix outside its buffer");
  const uint64_t full = n / m_panel;
  const uint64_t rest = n % m_panel;
  m_count = full;
  m_last = m_panel;
#if defined(__x86_64__)
  // Leftover columns can only join a panel that exists, hence full > 0. With Avx2Fma, n = 100
  // leaves 36 columns, which join to make one panel of 64 + 40 = 104. n = 120 leaves 56, more than
  // kMaxJoined, so a second panel of 64 is added.
  const bool joins = isa == ProductIsa::Avx2Fma && full > 0 && rest <= kMaxJoined;
#else
  const bool joins = false;
#endif
  if (rest > 0 && joins) {
    m_last = m_panel + (rest + 7) / 8 * 8;
  } else if (rest > 0) {
    ++m_count;
  }
  uint64_t count = 0;
  uint64_t bytes = 0;
  // The width with padding, 104 in the case of n = 100 above, which is what the allocation has to
  // hold.
  const uint64_t wide = m_count == 0 ? 0 : (m_count - 1) * m_panel + m_last;
  if (__builtin_mul_overflow(wide, k, &count) || __builtin_mul_overflow(count, sizeof(float), &bytes))
    throw std::bad_alloc();
  // With no rows or no columns there is nothing to store, and m_panels stays null.
  if (count == 0) return;
  m_panels = allocate_weights(bytes);
  float *dst = m_panels.get();
  // The padding columns have to hold defined values, since the kernels multiply them like the
  // others.
  std::fill(dst, dst + count, 0.0f);
  for (uint64_t p = 0; p < m_count; ++p) {
    const uint64_t first = panel_start(p);
    const uint64_t width = p + 1 == m_count ? m_last : m_panel;
    const uint64_t columns = panel_columns(p);
    // Only the last panel can differ in width, so panel p starts at p * k * m_panel, while the
    // step between its rows is its own width.
    for (uint64_t r = 0; r < k; ++r) std::copy_n(b.data() + r * n + first, columns, dst + p * k * m_panel + r * width);
  }
}

// The real columns without the padding: for n = 100 with Avx2Fma the single panel is 104 wide and
// has 100.
uint64_t PackedMatrix::panel_columns(uint64_t p) const {
  const uint64_t width = p + 1 == m_count ? m_last : m_panel;
  return std::min(width, m_n - panel_start(p));
}

uint64_t PackedMatrix::panel_width_for(ProductIsa isa) {
  return panel_width_of(isa);
}

// Each row of b holds three gates of hidden values side by side. They are regrouped so that one
// panel's worth of units of gate 0, 1 and 2 lie next to each other, then the next units. Products
// come out in that order too: unit u of gate z is at column (3 * (u / g) + z) * g + u % g. With g
// = 64, unit 70 of gate 1 is at (3 + 1) * 64 + 6 = 262.
PackedMatrix PackedMatrix::by_gate_blocks(std::span<const float> b, uint64_t k, uint64_t hidden, ProductIsa isa) {
  uint64_t h3 = 0;
  uint64_t kh3 = 0;
  if (__builtin_mul_overflow(hidden, 3, &h3) || __builtin_mul_overflow(k, h3, &kh3) || b.size() < kh3)
    throw std::out_of_range("PackedMatrix outside its buffer");
  const uint64_t g = panel_width_of(isa);
  const uint64_t blocks = (hidden + g - 1) / g;
  const uint64_t wide = 3 * g * blocks;
  std::vector<float> spread(k * wide, 0.0f);
  for (uint64_t r = 0; r < k; ++r) {
    for (uint64_t block = 0; block < blocks; ++block) {
      // The last block may be short, and the zeros already in spread pad it: hidden = 100 with g =
      // 64 gives blocks of 64 and 36 units.
      const uint64_t units = std::min(g, hidden - block * g);
      for (uint64_t gate = 0; gate < 3; ++gate) {
        std::copy_n(b.data() + r * h3 + gate * hidden + block * g, units,
                    spread.data() + r * wide + (3 * block + gate) * g);
      }
    }
  }
  // The width is a multiple of g, so no columns are left over to join a panel, and each panel
  // holds exactly one gate of one block. The constructor copies spread, which may then go out of
  // scope.
  PackedMatrix packed(spread, k, wide, isa);
  packed.m_gate_units = hidden;
  return packed;
}

// This layout lets multiply_rows pass over whole rows of B where the matching value of A is zero,
// which column panels do not allow.
PackedMatrix PackedMatrix::by_rows(std::span<const float> b, uint64_t k, uint64_t n, ProductIsa isa) {
  // One panel as wide as the matrix, unpadded: row p is n consecutive values.
  PackedMatrix packed;
  packed.m_isa = isa;
  if (!processor_runs(isa)) throw std::invalid_argument("PackedMatrix for a kernel this processor lacks");
  uint64_t kn = 0;
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(k, n, &kn) || b.size() < kn) throw std::out_of_range("PackedMatrix outside its buffer");
  if (__builtin_mul_overflow(kn, sizeof(float), &bytes)) throw std::bad_alloc();
  packed.m_k = k;
  packed.m_n = n;
  packed.m_rows = true;
  packed.m_finite_rows.assign(k, 1);
  if (kn == 0) return packed;
  packed.m_panels = allocate_weights(bytes);
  std::copy_n(b.data(), kn, packed.m_panels.get());
  for (uint64_t p = 0; p < k; ++p) {
    const float *row = b.data() + p * n;
    // A row with an infinity or NaN must not be skipped even for a zero in A, because 0 times
    // either is NaN and has to reach the sum.
    packed.m_finite_rows[p] = std::all_of(row, row + n, [](float v) { return std::isfinite(v); }) ? 1 : 0;
  }
  return packed;
}

void PackedMatrix::multiply_rows(const float *a, float *c) const {
  const float *b = m_panels.get();
  // Away from x86-64, processor_runs admits only Portable, so this is false there and the scalar
  // product below does the work.
  const bool fused = m_isa != ProductIsa::Portable;
  // The old values of c are kept because a column that ends as zero is summed again from its
  // start.
  std::vector<float> start(c, c + m_n);
  std::vector<uint64_t> used;
  used.reserve(m_k);
  for (uint64_t p = 0; p < m_k; ++p) {
    // NaN compares unequal to zero, so a NaN in a is kept. Both +0 and -0 are skipped when the row
    // is finite.
    if (a[p] != 0.0f || m_finite_rows[p] == 0) used.push_back(p);
  }
  for (size_t i = 0; i < used.size(); ++i) {
    const uint64_t p = used[i];
#if defined(__x86_64__)
    if (fused) {
      // The last row in use has no successor, so it names itself as the row to fetch, which keeps
      // the pointer inside the weights.
      row_fma(a[p], b + p * m_n, m_n, c, b + (i + 1 < used.size() ? used[i + 1] : p) * m_n);
      continue;
    }
#endif
    matmul_accumulate_portable(std::span<const float>(a + p, 1), std::span<const float>(b + p * m_n, m_n), 1, 1, m_n,
                               std::span<float>(c, m_n));
  }
  // A zero sum may owe its sign to a skipped product: sum that column again in full.
  for (uint64_t j = 0; j < m_n; ++j) {
    // Adding a zero of either sign cannot change a non-zero sum or a NaN, so those columns are
    // already right.
    if (c[j] != 0.0f) continue;
    // If c starts at -0 and the single product is +0, the full sum is +0, while skipping the
    // product would leave -0.
    float sum = start[j];
    // std::fma rounds once like row_fma, so the repeated sum agrees with what the fused rows would
    // have given.
    for (uint64_t p = 0; p < m_k; ++p) sum = fused ? std::fma(a[p], b[p * m_n + j], sum) : a[p] * b[p * m_n + j] + sum;
    c[j] = sum;
  }
}

// Multiplies one row of A by panel p. c points to the start of the whole output row, not to the
// panel's own columns.
void PackedMatrix::run_panel(const float *a, uint64_t p, float *c, SideWork *side, uint64_t every) const {
  const uint64_t width = p + 1 == m_count ? m_last : m_panel;
  const uint64_t columns = panel_columns(p);
  const float *panel = m_panels.get() + p * m_k * m_panel;
  float *out = c + panel_start(p);
  float tail[kMaxPanel];
  // The kernels read and write the full width, which would run past the output row when the panel
  // is padded. Such a panel works on tail instead: with 100 columns in a width of 104, the last 4
  // sums start at zero and are thrown away. tail has room for the widest panel, and a joined one
  // reaches at most 64 + 48 = 112.
  if (columns < width) {
    std::copy_n(out, columns, tail);
    std::fill(tail + columns, tail + width, 0.0f);
    out = tail;
  }
#if defined(__x86_64__)
  if (m_isa == ProductIsa::Avx2Fma) {
    // By the number of columns joined to the panel, in eights.
    using Kernel = void (*)(const float *, const float *, uint64_t, float *, SideWork *, uint64_t);
    static constexpr Kernel kKernels[] = {panel_row_avx2<0>, panel_row_avx2<1>, panel_row_avx2<2>, panel_row_avx2<3>,
                                          panel_row_avx2<4>, panel_row_avx2<5>, panel_row_avx2<6>};
    // A width of 104 gives (104 - 64) / 8 = 5, the kernel with 13 sums. Joined columns never
    // exceed 48, so 6 is the highest index needed.
    kKernels[std::min<uint64_t>((width - m_panel) / 8, 6)](a, panel, m_k, out, side, every);
  } else
#endif
  {
    // These kernels have no pauses between rows, so the side work waits until the panel is done.
    panel_kernel(m_isa)(a, panel, m_k, out);
    if (side != nullptr) side->finish();
  }
  // Copies back the real columns only and leaves the padding behind.
  if (out == tail) std::copy_n(tail, columns, c + panel_start(p));
}

// Multiplies a single row of A by the panels from first on, so a product can be done in portions.
// c is the whole output row, and panel p writes at its usual position in it.
void PackedMatrix::multiply_panels(std::span<const float> a, uint64_t first, uint64_t count, std::span<float> c,
                                   SideWork *side) const {
  // first is compared before the subtraction, so m_count - first cannot wrap. Writing it this way
  // also avoids an overflow in first + count.
  if (a.size() < m_k || first > m_count || count > m_count - first ||
      (count > 0 && panel_start(first + count - 1) + panel_columns(first + count - 1) > c.size()))
    throw std::out_of_range("PackedMatrix product outside its buffers");
  // The queued items spread over all the rows these panels stream.
  const uint64_t every = side != nullptr && side->left() > 0 ? std::max<uint64_t>(1, count * m_k / side->left()) : 0;
  // Four panels of 50 rows with 20 items queued give every = 200 / 20 = 10. With more items than
  // rows it is 1, and the Avx2Fma kernels then leave the surplus in the queue.
  for (uint64_t p = first; p < first + count; ++p) run_panel(a.data(), p, c.data(), side, every);
}

// Handles m rows of A in either layout, without side work. As in matmul_accumulate, c keeps its
// old values as the starting sums.
void PackedMatrix::multiply_accumulate(std::span<const float> a, uint64_t m, std::span<float> c) const {
  uint64_t mk = 0;
  uint64_t mn = 0;
  if (__builtin_mul_overflow(m, m_k, &mk) || __builtin_mul_overflow(m, m_n, &mn) || a.size() < mk || c.size() < mn)
    throw std::out_of_range("PackedMatrix product outside its buffers");
  for (uint64_t i = 0; i < m; ++i) {
    if (m_rows) {
      multiply_rows(a.data() + i * m_k, c.data() + i * m_n);
      continue;
    }
    for (uint64_t p = 0; p < m_count; ++p) run_panel(a.data() + i * m_k, p, c.data() + i * m_n, nullptr, 0);
  }
}

// Works from the last axis back, since each stride is the product of the sizes after it: shape {2,
// 3, 4} gives {12, 4, 1}. An empty shape gives no strides.
std::vector<int64_t> row_major_strides(const Shape &shape) {
  std::vector<int64_t> strides(shape.size());
  int64_t s = 1;
  for (size_t i = shape.size(); i-- > 0;) {
    strides[i] = s;
    s *= static_cast<int64_t>(shape[i]);
  }
  return strides;
}

// Copies the view into a dense row-major vector. Strides are counted in values, not bytes, and may
// be negative or out of order, which is how one routine serves both transposing and slicing.
std::vector<float> gather_strided(std::span<const float> data, int64_t offset, const Shape &shape,
                                  std::span<const int64_t> strides) {
  if (strides.size() != shape.size()) throw std::out_of_range("gather_strided with mismatched strides");
  uint64_t count = 0;
  if (!checked_count(shape, count)) throw std::out_of_range("gather_strided of an oversized view");
  std::vector<float> out;
  // Leaving here for an empty view matters for the bounds check below, where shape[i] - 1 would
  // wrap for a size of 0.
  if (count == 0) return out;
  // Every position the view reaches must lie in the buffer: check the two extremes.
  int64_t lo = offset;
  int64_t hi = offset;
  // A negative stride can only lower lo and a positive one only raise hi. With offset 4, shape {2,
  // 3} and strides {-3, 1}, lo becomes 1 and hi 6, so the buffer needs at least 7 values.
  for (size_t i = 0; i < shape.size(); ++i) {
    int64_t reach = 0;
    if (__builtin_mul_overflow(static_cast<int64_t>(shape[i] - 1), strides[i], &reach))
      throw std::out_of_range("gather_strided outside its buffer");
    if (__builtin_add_overflow(reach < 0 ? lo : hi, reach, reach < 0 ? &lo : &hi))
      throw std::out_of_range("gather_strided outside its buffer");
  }
  if (lo < 0 || hi >= static_cast<int64_t>(data.size())) throw std::out_of_range("gather_strided outside its buffer");

  out.resize(count);
  // A view without axes is a single value and has no last axis for the loop below to run along.
  if (shape.empty()) {
    out[0] = data[static_cast<size_t>(offset)];
    return out;
  }
  const size_t last = shape.size() - 1;
  const uint64_t n = shape[last];
  const int64_t s = strides[last];
  // Counts the outer axes only; the last axis is copied as one run of n values.
  std::vector<uint64_t> index(last, 0);
  int64_t pos = offset;
  float *dst = out.data();
  for (;;) {
    // Neighbouring values can be copied as a block, the usual case when the last axis has not been
    // moved.
    if (s == 1) {
      std::memcpy(dst, data.data() + pos, n * sizeof(float));
    } else {
      for (uint64_t j = 0; j < n; ++j) dst[j] = data[static_cast<size_t>(pos + static_cast<int64_t>(j) * s)];
    }
    dst += n;
    size_t axis = last;
    // Steps the outer axes like an odometer, innermost first. An axis that reaches its size is
    // reset, pos goes back by the distance it had covered, and the next axis out advances. When no
    // axis is left to advance the copy is complete, which for a one-dimensional view is right
    // after the first run.
    for (;;) {
      if (axis == 0) return out;
      --axis;
      ++index[axis];
      pos += strides[axis];
      if (index[axis] < shape[axis]) break;
      index[axis] = 0;
      pos -= static_cast<int64_t>(shape[axis]) * strides[axis];
    }
  }
}

// Axis i of the result is axis perm[i] of the input. For shape {2, 3} with strides {3, 1}, perm
// {1, 0} gives shape {3, 2} and strides {1, 3}, and reading through those transposes the matrix.
Tensor permute_axes(const Tensor &tensor, std::span<const uint64_t> perm) {
  const std::vector<int64_t> strides = row_major_strides(tensor.shape);
  Shape shape;
  std::vector<int64_t> view;
  for (const uint64_t p : perm) {
    if (p >= tensor.shape.size()) throw std::out_of_range("permute_axes with a bad axis");
    shape.push_back(tensor.shape[p]);
    view.push_back(strides[p]);
  }
  std::vector<float> data = gather_strided(tensor.floats, 0, shape, view);
  return Tensor::of_floats(std::move(shape), std::move(data));
}

// Leading axes stay where they are: a {5, 2, 3} tensor gets perm {0, 2, 1} and becomes {5, 3, 2},
// a stack of transposed matrices.
Tensor swap_last_axes(const Tensor &tensor) {
  const size_t r = tensor.shape.size();
  if (r < 2) fail("a matrix with fewer than two dimensions");
  std::vector<uint64_t> perm(r);
  std::iota(perm.begin(), perm.end(), 0);
  std::swap(perm[r - 1], perm[r - 2]);
  return permute_axes(tensor, perm);
}

// start is both input and output: the position along the axis where the first part begins, then
// the position just after the last. With start 0 and sizes 2 and 3 the parts begin at 0 and 2, and
// start ends at 5, which the caller can compare with the length of the axis.
std::vector<Tensor> split_along_axis(const Tensor &tensor, uint64_t axis, std::span<const uint64_t> sizes,
                                     uint64_t &start) {
  if (axis >= tensor.shape.size()) throw std::out_of_range("split_along_axis with a bad axis");
  const std::vector<int64_t> strides = row_major_strides(tensor.shape);
  std::vector<Tensor> parts;
  parts.reserve(sizes.size());
  for (const uint64_t p : sizes) {
    // Only the size along the axis changes; the strides remain those of the whole tensor.
    // Splitting {2, 6} along axis 1 still steps 6 values from row to row, which jumps over the
    // other parts.
    Shape shape = tensor.shape;
    shape[axis] = p;
    std::vector<float> data =
        gather_strided(tensor.floats, static_cast<int64_t>(start) * strides[axis], shape, strides);
    parts.push_back(Tensor::of_floats(std::move(shape), std::move(data)));
    // Moved on only after the part is copied, so if gather_strided throws, start still marks the
    // part that did not fit.
    start += p;
  }
  return parts;
}

}  // namespace tuvo::mufflet
