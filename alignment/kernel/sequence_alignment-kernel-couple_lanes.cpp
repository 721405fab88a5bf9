// The score-only pass of the shuffle rounds, one couple a lane. The sweeps
// run at the limit of the vector ports, where the order of the same
// instructions and where the loop falls in memory decide a few percent;
// measured in paired runs on a processor with AVX-512, hence the shape:
// - each pass (instruction set, lane width, method and recurrences) is a
//   function of its own, chosen once for all the rounds: one function over
//   every method and recurrence allocated its registers over them all, and
//   a change to one reordered another's loop (the AVX2 32-bit global pass
//   ran 5% slower, with the same instructions);
// - this source's loops start on 64-byte boundaries (its compile options,
//   alignment/CMakeLists.txt): the 16-byte 16-bit local sweep ran 9%
//   slower 8 or 32 bytes into a line than at other places;
// - the AVX-512 and the generic 32-bit sweeps take two columns a turn
//   (see unrolled);
// - the generic 32-bit sweeps of long windows ask for their rows ahead
//   (see ahead_columns).
#include "kernel/sequence_alignment-kernel-couple_lanes.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#if SEQUENCE_ALIGNMENT_X86()
#include <immintrin.h>
#endif

namespace sequence_alignment::kernel::couple_lanes {

namespace {

// Lanes elements of S, which may stand at any boundary of S and be
// written through S pointers as well (the profile).
template <class S, int Lanes>
struct Vector {
  typedef S type __attribute__((vector_size(Lanes * sizeof(S)), aligned(sizeof(S)), may_alias));
};

template <class A, class S, int Bytes>
Layout pass_layout(const Couples<A>& c) noexcept {
  return layout_of(int(sizeof(S)), Bytes, exact_gaps(c.gap_weight, c.gap_length_weight), profile_rows<A>(c.codes_used));
}

// Where the layout puts each row in the storage.
template <class S, int Lanes>
struct Storage_Rows {
  using V = typename Vector<S, Lanes>::type;
  V* h;
  V* e;
  V* y;
  V* profile;
  void* codes;
  Storage_Rows(void* storage, std::int32_t len2, const Layout& layout) noexcept {
    const std::size_t n = std::size_t(len2);
    h = static_cast<V*>(storage);
    e = h + n + 1;
    y = e + n;
    profile = y + (layout.exact ? n : 0);
    codes = profile + std::size_t(layout.profile_rows) * n;
  }
};

// The gap chains start far below any value of the pass, where adding a gap
// weight cannot wrap: minus_infinity_16 in 16 bits, whose bound
// scores_fit_16_bits proves (these lanes add no scan steps).
template <class S>
constexpr S lane_minus_infinity(std::int32_t gap_length_weight) noexcept {
  if constexpr (sizeof(S) == 2) {
    return bounds::minus_infinity_16(gap_length_weight);
  } else {
    return bounds::minus_infinity_32;
  }
}

// The profile: for each code of window 1 and each column, the lanes'
// matrix scores, Matrix(code, Codes_2[lane](jj)). Only the codes of window 1
// have a row, in the order of the codes.
inline int profile_row(std::uint32_t codes_used, int code) noexcept {
  return __builtin_popcount(codes_used & ((std::uint32_t(1) << code) - 1));
}

// Made on any processor: each lane's code in a column gives one column of
// the matrix, spread down the profile rows.
template <class A, class S, int Lanes>
__attribute__((always_inline)) inline void scalar_profile(const Couples<A>& c, const Storage_Rows<S, Lanes>& rows) {
  const std::size_t n = std::size_t(c.len2), stride = n * Lanes;
  S* const profile = reinterpret_cast<S*>(rows.profile);
  int made = 0;
  S columns[A::size][A::size];  // each code's column of the matrix, window 1's codes only
  for (int code = 0; code < A::size; ++code) {
    if (!(c.codes_used >> code & 1)) continue;
    for (int other = 0; other < A::size; ++other) {
      columns[other][made] = S((*c.matrix)[std::size_t(code)][std::size_t(other)]);
    }
    ++made;
  }
  // Column by column, so that the vectors being written stay in the cache.
  for (std::size_t jj = 0; jj < n; ++jj) {
    for (int lane = 0; lane < Lanes; ++lane) {
      const S* const column = columns[std::size_t(c.codes_2[lane][jj])];
      S* out = profile + jj * Lanes + std::size_t(lane);
      for (int row = 0; row < made; ++row, out += stride) *out = column[row];
    }
  }
}

// The pair scores of a row, read from a profile made beforehand.
template <class S, int Lanes>
struct Profile_Pairs {
  using V = typename Vector<S, Lanes>::type;
  struct Row {
    const V* scores;
  };
  const V* profile;
  std::size_t len2;
  std::uint32_t codes_used;
  __attribute__((always_inline)) void row(int code, Row& r) const noexcept {
    r.scores = profile + std::size_t(profile_row(codes_used, code)) * len2;
  }
  __attribute__((always_inline)) void at(const Row& r, std::int32_t jj, V& pair) const noexcept { pair = r.scores[jj]; }
};

// The recurrences of one cell, from H of the cell below it (whose E and Y
// become this cell's), H of the cell diagonal to it, the pair's score, and
// the row's horizontal chain (F, and X of the cell to its right, which
// becomes this cell's X). Exact: a vertical gap opens from Y, and Y is kept.
template <class S, int Lanes, Method M, bool Exact>
struct Recurrences {
  using V = typename Vector<S, Lanes>::type;
  V zero, g, l, gl;
  __attribute__((always_inline)) void cell(const V& h_below, V& e, V& y, const V& h_diagonal, const V& pair, V& f,
                                           V& x, V& h, V& d) const noexcept {
    const V extend = e + l, open = (Exact ? y : h_below) + gl;
    e = extend > open ? extend : open;
    d = h_diagonal + pair;
    V x_cell = d > e ? d : e;
    if constexpr (M == Method::LOCAL) x_cell = x_cell > zero ? x_cell : zero;
    const V reach = x + g;
    f = (f > reach ? f : reach) + l;
    h = f > x_cell ? f : x_cell;
    if constexpr (Exact) {
      y = d > f ? d : f;
      if constexpr (M == Method::LOCAL) y = y > zero ? y : zero;
    }
    x = x_cell;
  }
};

// How far ahead a long sweep asks for its rows, and from what length of
// window 2 (the generic 32-bit pass only). Measured in paired runs on a
// processor with AVX-512: a 60000-column window, whose sweeps stream some
// 4 MB of rows and profile from beyond the core's own cache, ran 4-7%
// faster asking 64 columns ahead (128 gained no more), 8000 columns 5%;
// from 1000 to 4000 columns no gain stood out of the noise, and the
// 300-column rounds ran 2-3% slower for the extra instructions, hence a
// function of its own for the long windows.
inline constexpr std::int32_t ahead_columns = 64;
inline constexpr std::int32_t far_columns = 4096;

// The pass over the rows laid out and the pairs ready. Rows go two to a
// sweep of the columns, the lower one taking the upper one's values from
// registers: a sweep reads and writes the rows of the storage once for
// both. The last row (and the one before it when they do not pair up) goes
// alone, where a global path's start cells are read. Unrolled: the sweep
// takes two columns a turn (see unrolled). Ahead: it asks early for the
// columns it will reach (see ahead_columns).
template <class A, class S, Method M, bool Exact, bool Unrolled, bool Ahead, int Lanes, class Pairs>
__attribute__((always_inline)) inline void qualities(const Couples<A>& c, const Storage_Rows<S, Lanes>& rows,
                                                     Pairs& pairs, std::int64_t* out) {
  using V = typename Vector<S, Lanes>::type;
  using Row = typename Pairs::Row;
  constexpr bool Local = M == Method::LOCAL, Charged_Ends = M == Method::GLOBAL_WEIGHTED_ENDS,
                 Free_Ends = M == Method::GLOBAL_FREE_ENDS;
  const std::int32_t len1 = c.codes_1.length(), n = c.len2;
  V* const h = rows.h;
  V* const e = rows.e;
  V* const y = rows.y;
  const S G = S(c.gap_weight), L = S(c.gap_length_weight);
  const V zero = V{};
  const V minus_infinity = zero + lane_minus_infinity<S>(c.gap_length_weight);
  const Recurrences<S, Lanes, M, Exact> r{zero, zero + G, zero + L, zero + S(G + L)};
  // H at the column beyond the last, in row Ii.
  const auto right_of = [&](std::int32_t ii) {
    return Charged_Ends ? S(std::int64_t(G) + std::int64_t(L) * (len1 - ii)) : S(0);
  };
  for (std::int32_t jj = 0; jj < n; ++jj) {
    if constexpr (Charged_Ends) {
      h[jj] = zero + S(std::int64_t(G) + std::int64_t(L) * (n - jj));
      e[jj] = h[jj];
    } else {
      h[jj] = zero;
      e[jj] = minus_infinity;
    }
    if constexpr (Exact) y[jj] = h[jj];
  }
  h[n] = zero;
  V best = zero + (!Local ? std::numeric_limits<S>::min() : S(0));
  std::int32_t ii = len1 - 1;
  for (; ii >= 2; ii -= 2) {
    Row row_a, row_b;
    pairs.row(int(c.codes_1.codes[ii]), row_a);
    pairs.row(int(c.codes_1.codes[ii - 1]), row_b);
    const V right_a = zero + right_of(ii), right_b = zero + right_of(ii - 1);
    V f_a = Charged_Ends ? right_a : minus_infinity, f_b = Charged_Ends ? right_b : minus_infinity;
    V x_a = right_a, x_b = right_b;
    V diagonal_a = h[n], diagonal_b = right_a;
    V start_a = zero;  // where the upper row's first cell leaves a global path's start
    h[n] = right_b;
    const auto column = [&](std::int32_t jj) __attribute__((always_inline)) {
      V pair_a, pair_b;
      pairs.at(row_a, jj, pair_a);
      pairs.at(row_b, jj, pair_b);
      const V h_below = h[jj];
      V e_cell = e[jj], y_cell = Exact ? y[jj] : h_below;
      V h_a, h_b, d;
      r.cell(h_below, e_cell, y_cell, diagonal_a, pair_a, f_a, x_a, h_a, d);
      diagonal_a = h_below;
      if constexpr (Local) best = best > h_a ? best : h_a;
      if constexpr (Free_Ends) start_a = Exact ? y_cell : h_a;
      r.cell(h_a, e_cell, y_cell, diagonal_b, pair_b, f_b, x_b, h_b, d);
      diagonal_b = h_a;
      if constexpr (Local) best = best > h_b ? best : h_b;
      h[jj] = h_b;
      e[jj] = e_cell;
      if constexpr (Exact) y[jj] = y_cell;
    };
    if constexpr (Unrolled && Ahead) {
      const auto ask = [&](const V* row, std::int32_t jj) __attribute__((always_inline)) {
        // An address before the row is only asked for, never read.
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(row + jj) -
                                                         std::uintptr_t(ahead_columns) * sizeof(V)));
      };
      std::int32_t jj = n - 1;
      for (; jj >= 1; jj -= 2) {
        ask(h, jj);
        ask(e, jj);
        if constexpr (Exact) ask(y, jj);
        ask(row_a.scores, jj);
        ask(row_b.scores, jj);
        column(jj);
        column(jj - 1);
      }
      if (jj == 0) column(0);
    } else if constexpr (Unrolled) {
#pragma GCC unroll 2
      for (std::int32_t jj = n - 1; jj >= 0; --jj) column(jj);
    } else {
      for (std::int32_t jj = n - 1; jj >= 0; --jj) column(jj);
    }
    if constexpr (Free_Ends) {
      const V start_b = Exact ? y[0] : h[0];
      best = best > start_a ? best : start_a;
      best = best > start_b ? best : start_b;
    }
  }
  for (; ii >= 0; --ii) {
    Row row;
    pairs.row(int(c.codes_1.codes[ii]), row);
    const V right = zero + right_of(ii);
    V f = Charged_Ends ? right : minus_infinity;
    V x = right;
    V diagonal = h[n];
    V d_first = zero;  // D of the row's first cell
    h[n] = right;
    for (std::int32_t jj = n - 1; jj >= 0; --jj) {
      V pair;
      pairs.at(row, jj, pair);
      const V h_below = h[jj];
      V e_cell = e[jj], y_cell = Exact ? y[jj] : h_below;
      V h_cell, d;
      r.cell(h_below, e_cell, y_cell, diagonal, pair, f, x, h_cell, d);
      diagonal = h_below;
      h[jj] = h_cell;
      e[jj] = e_cell;
      if constexpr (Exact) {
        y[jj] = y_cell;
        if constexpr (Free_Ends) {
          // X of the last row, first column aside, are where a path starts.
          if (ii == 0 && jj > 0) best = best > x ? best : x;
          d_first = d;
        }
      }
      if constexpr (Local) best = best > h_cell ? best : h_cell;
    }
    if constexpr (Free_Ends) {
      const V start = !Exact ? h[0] : ii > 0 ? y[0] : d_first;
      best = best > start ? best : start;
    }
  }
  if constexpr (Free_Ends) {
    for (std::int32_t jj = Exact ? n : 1; jj <= n; ++jj) best = best > h[jj] ? best : h[jj];
  }
  if constexpr (Charged_Ends) best = h[0];
  for (int lane = 0; lane < Lanes; ++lane) out[lane] = best[lane];
}

// How the sweeps run, measured on a processor with AVX-512 (paired runs
// of the rounds' benchmarks): taking two columns a turn, the AVX-512
// passes ran 6-13% faster (their 64-byte operations run on two ports only,
// which gain most from a loop with half the turns and register copies) and
// the generic 32-bit pass 1-3% (on x86, SSE2 has no 32-bit max: four
// instructions each); the other passes ran no faster, up to 3% slower.
template <choice::Instruction_Set Set, class S>
inline constexpr bool unrolled =
    Set == choice::Instruction_Set::AVX512BW || (Set == choice::Instruction_Set::GENERIC && sizeof(S) == 4);

// Over a profile made on any processor.
template <class A, class S, int Bytes, Method M, bool Exact, bool Unrolled, bool Ahead>
__attribute__((always_inline)) inline void over_profile(const Couples<A>& c, void* storage, std::int64_t* out) {
  constexpr int Lanes = Bytes / int(sizeof(S));
  const Storage_Rows<S, Lanes> rows(storage, c.len2, pass_layout<A, S, Bytes>(c));
  scalar_profile<A, S, Lanes>(c, rows);
  Profile_Pairs<S, Lanes> pairs{rows.profile, std::size_t(c.len2), c.codes_used};
  qualities<A, S, M, Exact, Unrolled, Ahead, Lanes>(c, rows, pairs, out);
}

// Sixteen bytes of lanes, on any processor: 4 in 32 bits, 8 in 16 bits.
// Ahead: for windows of far_columns and more (see ahead_columns). Each a
// function never inlined: where the compiler split the shorter windows'
// part off one function, it set their registers up otherwise, and the
// 300-column global rounds ran 0.7% slower with the same loops.
template <class A, class S, Method M, bool Exact, bool Ahead>
__attribute__((noinline)) void generic_sweeps(const Couples<A>& c, void* storage, std::int64_t* out) {
  over_profile<A, S, generic_bytes, M, Exact, unrolled<choice::Instruction_Set::GENERIC, S>, Ahead>(c, storage, out);
}

template <class A, class S, Method M, bool Exact>
void generic_pass(const Couples<A>& c, void* storage, std::int64_t* out) {
  if constexpr (sizeof(S) == 4) {
    if (c.len2 >= far_columns) return generic_sweeps<A, S, M, Exact, true>(c, storage, out);
    generic_sweeps<A, S, M, Exact, false>(c, storage, out);
  } else {
    over_profile<A, S, generic_bytes, M, Exact, unrolled<choice::Instruction_Set::GENERIC, S>, false>(c, storage, out);
  }
}

#if SEQUENCE_ALIGNMENT_X86()

// The lanes' codes of each column, as a vector of Lanes elements of T.
template <class A, class T, int Lanes>
__attribute__((always_inline)) inline void lane_codes(const Couples<A>& c, void* place) {
  T* const codes = static_cast<T*>(place);
  for (std::size_t jj = 0; jj < std::size_t(c.len2); ++jj) {
    for (int lane = 0; lane < Lanes; ++lane) codes[jj * Lanes + std::size_t(lane)] = T(c.codes_2[lane][jj]);
  }
}

// With AVX2 and a matrix of bytes: a row of the profile is a byte table
// lookup of the lanes' codes, in two tables of 16 codes.
template <class A>
__attribute__((target("avx2"))) inline bool byte_profile(const Couples<A>& c,
                                                         const Storage_Rows<std::int16_t, avx2_bytes / 2>& rows) {
  constexpr int Lanes = avx2_bytes / 2;
  alignas(16) std::int8_t tables[A::size][32] = {};
  int made = 0;
  for (int code = 0; code < A::size; ++code) {
    if (!(c.codes_used >> code & 1)) continue;
    for (int other = 0; other < A::size; ++other) {
      const std::int32_t v = (*c.matrix)[std::size_t(code)][std::size_t(other)];
      if (v < -128 || v > 127) return false;
      tables[made][other] = std::int8_t(v);
    }
    ++made;
  }
  const std::size_t n = std::size_t(c.len2);
  lane_codes<A, std::int8_t, Lanes>(c, rows.codes);
  const auto* const codes = static_cast<const std::int8_t*>(rows.codes);
  auto* out = reinterpret_cast<__m256i*>(rows.profile);
  const __m128i fifteen = _mm_set1_epi8(15);
  for (int row = 0; row < made; ++row) {
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(tables[row]));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(tables[row] + 16));
    for (std::size_t jj = 0; jj < n; ++jj) {
      const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + jj * Lanes));
      const __m128i bytes =
          _mm_blendv_epi8(_mm_shuffle_epi8(low, index), _mm_shuffle_epi8(high, index), _mm_cmpgt_epi8(index, fifteen));
      _mm256_storeu_si256(out++, _mm256_cvtepi8_epi16(bytes));
    }
  }
  return true;
}

// Thirty-two bytes of lanes (8 or 16); only where the processor has AVX2.
// The 16-bit pass makes its profile from byte codes where the matrix's
// scores are bytes.
template <class A, class S, Method M, bool Exact>
__attribute__((target("avx2"))) void avx2_pass(const Couples<A>& c, void* storage, std::int64_t* out) {
  constexpr int Lanes = avx2_bytes / int(sizeof(S));
  const Storage_Rows<S, Lanes> rows(storage, c.len2, pass_layout<A, S, avx2_bytes>(c));
  if constexpr (sizeof(S) == 2) {
    if (!byte_profile<A>(c, rows)) scalar_profile<A, S, Lanes>(c, rows);
  } else {
    scalar_profile<A, S, Lanes>(c, rows);
  }
  Profile_Pairs<S, Lanes> pairs{rows.profile, std::size_t(c.len2), c.codes_used};
  qualities<A, S, M, Exact, unrolled<choice::Instruction_Set::AVX2, S>, false, Lanes>(c, rows, pairs, out);
}

// With AVX-512BW, no profile: each pair score is the matrix row of window
// 1's code, held in one register (two for 32-bit lanes), permuted by the
// lanes' codes of the column. The table of every code is made once a call.
template <class A, class S>
struct Permuted_Pairs {
  static constexpr int Lanes = avx512_bytes / int(sizeof(S));
  static_assert(A::size <= 32);
  using V = typename Vector<S, Lanes>::type;
  struct Row {
    __m512i first, second;
  };
  const __m512i* codes;
  alignas(64) S tables[A::size][32];
  __attribute__((target("avx512bw"))) Permuted_Pairs(const Couples<A>& c, const void* lane_codes)
      : codes(static_cast<const __m512i*>(lane_codes)), tables{} {
    for (int code = 0; code < A::size; ++code) {
      for (int other = 0; other < A::size; ++other) {
        tables[code][other] = S((*c.matrix)[std::size_t(code)][std::size_t(other)]);
      }
    }
  }
  __attribute__((target("avx512bw"))) void row(int code, Row& r) const noexcept {
    r.first = _mm512_load_si512(tables[code]);
    if constexpr (sizeof(S) == 4) r.second = _mm512_load_si512(tables[code] + 16);
  }
  __attribute__((target("avx512bw"))) void at(const Row& r, std::int32_t jj, V& pair) const noexcept {
    const __m512i index = _mm512_load_si512(codes + jj);
    if constexpr (sizeof(S) == 2) {
      pair = V(_mm512_permutexvar_epi16(index, r.first));
    } else {
      pair = V(_mm512_permutex2var_epi32(r.first, index, r.second));
    }
  }
};

// Sixty-four bytes of lanes (16 or 32); only where the processor has
// AVX-512BW. Flattened, so that the permutes come inline into the loops.
template <class A, class S, Method M, bool Exact>
__attribute__((target("avx512bw"), flatten)) void avx512_pass(const Couples<A>& c, void* storage, std::int64_t* out) {
  constexpr int Lanes = avx512_bytes / int(sizeof(S));
  const Storage_Rows<S, Lanes> rows(storage, c.len2, pass_layout<A, S, avx512_bytes>(c));
  lane_codes<A, S, Lanes>(c, rows.codes);
  Permuted_Pairs<A, S> pairs(c, rows.codes);
  qualities<A, S, M, Exact, unrolled<choice::Instruction_Set::AVX512BW, S>, false, Lanes>(c, rows, pairs, out);
}
#endif

}  // namespace

template <class A>
Pass_Function<A> function_of(choice::Pass pass, Method method, bool exact) noexcept {
  return choice::by_vector_pass(pass, [&](auto set, auto width) -> Pass_Function<A> {
    using S = std::conditional_t<width == choice::Lane_Width::BITS_16, std::int16_t, std::int32_t>;
    [[maybe_unused]] constexpr choice::Instruction_Set Set = decltype(set)::value;
    return by_method_and_gaps(method, exact, [](auto m, auto x) -> Pass_Function<A> {
#if SEQUENCE_ALIGNMENT_X86()
      if constexpr (Set == choice::Instruction_Set::AVX512BW) return avx512_pass<A, S, m, x>;
      if constexpr (Set == choice::Instruction_Set::AVX2) return avx2_pass<A, S, m, x>;
#endif
      return generic_pass<A, S, m, x>;
    });
  });
}

template Pass_Function<Nucleic> function_of<Nucleic>(choice::Pass, Method, bool) noexcept;
template Pass_Function<Protein> function_of<Protein>(choice::Pass, Method, bool) noexcept;

}  // namespace sequence_alignment::kernel::couple_lanes
