// The score-only pass for several couples at once, one per vector lane:
// sequence 1's window with as many windows of sequence 2 of one length (the
// randomisation rounds). Each lane follows the recurrences of the scalar
// passes, in 16 or 32 bits where a bound proves the values fit (the caller
// has checked it). The lanes come in three sizes of vector: the generic
// vectors of any processor (16 bytes), and on x86 AVX2 (32 bytes) and
// AVX-512BW (64 bytes), which only a processor that has them may run.
// Here, what a caller lays out and hands over; the passes are in the
// unit's source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kernel/sequence_alignment-kernel-choice.h"
#include "kernel/sequence_alignment-kernel.h"
#include "platform/work_block.h"

namespace sequence_alignment::kernel::couple_lanes {

// The vector sizes of the passes, in bytes.
inline constexpr int generic_bytes = choice::vector_bytes<choice::Instruction_Set::GENERIC>;
inline constexpr int avx2_bytes = choice::vector_bytes<choice::Instruction_Set::AVX2>;
inline constexpr int avx512_bytes = choice::vector_bytes<choice::Instruction_Set::AVX512BW>;

template <class A>
struct Couples {
  Code_Window<typename A::code_type> codes_1;
  std::int32_t len2;
  const typename A::code_type* const* codes_2;  // Lanes windows of Len2 codes
  const typename A::matrix_type* matrix;
  std::int32_t gap_weight;
  std::int32_t gap_length_weight;
  Method method;
  // The codes of window 1, a bit each: only their rows of the profile are
  // made.
  std::uint32_t codes_used = ~std::uint32_t(0);
};

// How many codes Codes_Used holds (those of window 1): a profile row each.
template <class A>
int profile_rows(std::uint32_t codes_used) noexcept {
  return __builtin_popcount(codes_used & ((std::uint32_t(1) << A::size) - 1));
}

// What a pass keeps, per column of window 2: H (and one more), E, and Y for
// the exact recurrences, each a vector; a profile row for each code of
// window 1, unless the pass permutes a matrix row held in registers; and
// the lanes' codes where the pass reads them, Code_Bytes a column.
struct Layout {
  int vector_bytes;
  bool exact;
  int profile_rows;
  int code_bytes;
};

// The 64-byte passes permute, with the lanes' codes as lanes of their own
// width: 24 protein rows of 64 bytes would take more than the 32-byte
// passes do; the AVX2 16-bit pass makes its profile from byte codes.
// Always inlined, so that a pass folds it to its own constants.
__attribute__((always_inline)) constexpr Layout layout_of(int lane_bytes, int vector_bytes, bool exact,
                                                          int rows) noexcept {
  if (vector_bytes == avx512_bytes) return {vector_bytes, exact, 0, vector_bytes};
  if (vector_bytes == avx2_bytes && lane_bytes == 2) return {vector_bytes, exact, rows, vector_bytes / lane_bytes};
  return {vector_bytes, exact, rows, 0};
}

// In bytes.
inline std::size_t storage_size(const Layout& layout, std::int32_t len2) noexcept {
  const std::size_t n = std::size_t(len2 > 0 ? len2 : 0);
  const std::size_t vectors = (2 + std::size_t(layout.exact) + std::size_t(layout.profile_rows)) * n + 1;
  return std::size_t(layout.vector_bytes) * vectors + std::size_t(layout.code_bytes) * n;
}

// Bytes on a cache-line boundary: a vector of the rows then never
// straddles two lines (measurably faster than wherever the heap puts it).
// They are lent by the run's work block, which the alignment of the couple
// has just left: the rounds mostly take no memory of their own. Left as the
// block holds them: a pass writes each row before it reads it.
class Storage {
 public:
  explicit Storage(std::size_t bytes) : size_(bytes + line) {
    void* start = loan_.block().allocate(size_);
    std::size_t space = size_;
    data_ = std::align(line, bytes, start, space);
  }
  void* data() noexcept { return data_; }
  // All it asks for, the alignment's slack included.
  std::size_t size() const noexcept { return size_; }

 private:
  static constexpr std::size_t line = 64;
  platform::Work_Loan loan_;
  std::size_t size_;
  void* data_;
};

template <class A>
using Pass_Function = void (*)(const Couples<A>&, void*, std::int64_t*);

// The function of a vector pass, which the processor must run, for the
// couples' method and gap weights (exact_gaps): each is a function of its
// own, chosen once for all the rounds.
template <class A>
Pass_Function<A> function_of(choice::Pass pass, Method method, bool exact) noexcept;

extern template Pass_Function<Nucleic> function_of<Nucleic>(choice::Pass, Method, bool) noexcept;
extern template Pass_Function<Protein> function_of<Protein>(choice::Pass, Method, bool) noexcept;

}  // namespace sequence_alignment::kernel::couple_lanes
