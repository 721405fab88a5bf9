// Any score-matrix file ends in a matrix or an exception, never a crash.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/exceptions.h"
#include "sequence_alignment-utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz_input::as_file(data, size);
  try {
    sequence_alignment::utils::Read_Nucleic_Matrix(path);
  } catch (const platform::Error&) {
  }
  try {
    sequence_alignment::utils::Read_Protein_Matrix(path);
  } catch (const platform::Error&) {
  }
  return 0;
}
