/*
 * Reports which instruction sets and passes this processor runs; widest() tries AVX-512BW then
 * AVX2, falls back to GENERIC, and keeps that answer.
 */
#include "kernel/sequence_alignment-kernel-choice.h"

namespace sequence_alignment::kernel::choice {

namespace {

Instruction_Set find_widest() noexcept {
  for (const Instruction_Set set : {Instruction_Set::AVX512BW, Instruction_Set::AVX2}) {
    if (runs(set)) return set;
  }
  return Instruction_Set::GENERIC;
}

}  // namespace

bool runs(Instruction_Set set) noexcept {
  switch (set) {
    case Instruction_Set::GENERIC:
      return true;
#if SEQUENCE_ALIGNMENT_X86()
    case Instruction_Set::AVX2:
      return __builtin_cpu_supports("avx2");
    case Instruction_Set::AVX512BW:
      return __builtin_cpu_supports("avx512bw");
#endif
    // Off x86 the AVX cases are not compiled, so those sets report false here.
    default:
      return false;
  }
}

Instruction_Set widest() noexcept {
  // A function-local static: find_widest runs once, on the first call.
  static const Instruction_Set found = find_widest();
  return found;
}

bool runs(Pass pass) noexcept {
  const Pass_Facts& how = facts(pass);
  return how.width == Lane_Width::SCALAR || runs(how.set);
}

}  // namespace sequence_alignment::kernel::choice
