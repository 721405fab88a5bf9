/*
 * Global alignment entry points, each a thin forwarder to shared machinery. Align_Global hands
 * whole records, ranges, a matrix name and randomisation to drivers::Drive. The Compute_ and
 * Quality functions take code windows and a score matrix already built, and call the kernel
 * directly for Nucleic or Protein codes. Every entry point gets its method from kernel::method_of
 * with true first and end_weight second. The file-local places table is shared: Drive receives it
 * whole, the Compute_ functions take its nucleic or protein part, and the Quality functions use
 * none of it.
 */
#include "sequence_alignment-global.h"

#include "sequence_alignment-drivers.h"
#include "kernel/sequence_alignment-kernel-call.h"

namespace sequence_alignment::global {

namespace {

using kernel::Nucleic;
using kernel::Protein;

// Where this unit raises, and where its kernel instances are: the number
// that follows its name in the message, "sequence_alignment-global:930".
// These numbers are part of the printed messages and never change,
// whatever becomes of the source.
constexpr drivers::Driver_Places places{.unit = "sequence_alignment-global",
                                        .internal_error = &INTERNAL_ERROR,
                                        .models_differ = 930,
                                        .model_no = 952,
                                        .no_nucleotides = 937,
                                        .no_amino_acids = 945,
                                        .range = 960,
                                        .rna = 1152,
                                        .nucleic_kernel = 897,
                                        .protein_kernel = 905};

}  // namespace

// Only here do range bounds, matrix_name and randomization enter, copied field by field into
// Drive's settings; the window functions below take neither a range nor a matrix name.
alignment_results::Alignment_Array_Access Align_Global(
    const sequence_specifications::basic::SEQUENCE_DATA& seq_1,
    const sequence_specifications::basic::SEQUENCE_DATA& seq_2, std::int32_t start_1,
    std::int32_t stop_1, std::int32_t start_2, std::int32_t stop_2, strlib::Plain_View matrix_name,
    std::int32_t match_weight, std::int32_t mismatch_weight, std::int32_t gap_weight,
    std::int32_t gap_length_weight, Backward_Mode backward, Building_Mode building,
    Optimize_Mode optimize, bool end_weight, std::int32_t similarity_threshold,
    std::int32_t randomization, std::int32_t /* preserve: accepted, without effect */) {
  return drivers::Drive(seq_1, seq_2,
                        {.start_1 = start_1,
                         .stop_1 = stop_1,
                         .start_2 = start_2,
                         .stop_2 = stop_2,
                         .matrix_name = matrix_name,
                         .match_weight = match_weight,
                         .mismatch_weight = mismatch_weight,
                         .gap_weight = gap_weight,
                         .gap_length_weight = gap_length_weight,
                         .backward = backward,
                         .building = building,
                         .optimize = optimize,
                         .method = kernel::method_of(true, end_weight),
                         .similarity_threshold = similarity_threshold,
                         .randomization = randomization},
                        places);
}

// Fill inputs (windows, matrix, gap weights, method) go in the Problem, while match_weight,
// mismatch_weight, traceback and building modes and the threshold go in the path settings; no pass
// is given, so the kernel chooses its own.
alignment_results::Alignment_Array_Access Compute_Global_Alignments_Nucleic(
    Nucleotide_Window codes_1, Nucleotide_Window codes_2, const utils::Nucleic_Score_Matrix& matrix,
    std::int32_t match_weight, std::int32_t mismatch_weight, std::int32_t gap_weight,
    std::int32_t gap_length_weight, Backward_Mode backward, Building_Mode building,
    Optimize_Mode optimize, bool end_weight, std::int32_t similarity_threshold) {
  // The Problem keeps the matrix by address, so it is borrowed from the caller for this call only;
  // places.nucleic() is the error context the kernel reports through.
  return kernel::Compute_Alignments<Nucleic>(
      {.codes_1 = codes_1,
       .codes_2 = codes_2,
       .matrix = &matrix,
       .gap_weight = gap_weight,
       .gap_length_weight = gap_length_weight,
       .method = kernel::method_of(true, end_weight)},
      {.match_weight = match_weight,
       .mismatch_weight = mismatch_weight,
       .backward = backward,
       .building = building,
       .optimize = optimize,
       .similarity_threshold = similarity_threshold},
      places.nucleic());
}

alignment_results::Alignment_Array_Access Compute_Global_Alignments_Protein(
    Amino_Acid_Window codes_1, Amino_Acid_Window codes_2, const utils::Protein_Score_Matrix& matrix,
    std::int32_t match_weight, std::int32_t mismatch_weight, std::int32_t gap_weight,
    std::int32_t gap_length_weight, Backward_Mode backward, Building_Mode building,
    Optimize_Mode optimize, bool end_weight, std::int32_t similarity_threshold) {
  // Same split as the nucleic version; only the code type, the matrix type and places.protein()
  // differ.
  return kernel::Compute_Alignments<Protein>(
      {.codes_1 = codes_1,
       .codes_2 = codes_2,
       .matrix = &matrix,
       .gap_weight = gap_weight,
       .gap_length_weight = gap_length_weight,
       .method = kernel::method_of(true, end_weight)},
      {.match_weight = match_weight,
       .mismatch_weight = mismatch_weight,
       .backward = backward,
       .building = building,
       .optimize = optimize,
       .similarity_threshold = similarity_threshold},
      places.protein());
}

// Score only: Compute_Quality gets the Problem alone, so no match or mismatch weight, traceback
// mode or threshold applies, and the result is one integer rather than an alignment array.
std::int32_t Global_Quality_Nucleic(Nucleotide_Window codes_1, Nucleotide_Window codes_2,
                                    const utils::Nucleic_Score_Matrix& matrix, std::int32_t gap_weight,
                                    std::int32_t gap_length_weight, bool end_weight) {
  return kernel::Compute_Quality<Nucleic>(
      {.codes_1 = codes_1,
       .codes_2 = codes_2,
       .matrix = &matrix,
       .gap_weight = gap_weight,
       .gap_length_weight = gap_length_weight,
       .method = kernel::method_of(true, end_weight)});
}

// Protein twin of Global_Quality_Nucleic, with the same method choice and gap weights.
std::int32_t Global_Quality_Protein(Amino_Acid_Window codes_1, Amino_Acid_Window codes_2,
                                    const utils::Protein_Score_Matrix& matrix, std::int32_t gap_weight,
                                    std::int32_t gap_length_weight, bool end_weight) {
  return kernel::Compute_Quality<Protein>(
      {.codes_1 = codes_1,
       .codes_2 = codes_2,
       .matrix = &matrix,
       .gap_weight = gap_weight,
       .gap_length_weight = gap_length_weight,
       .method = kernel::method_of(true, end_weight)});
}

}  // namespace sequence_alignment::global
