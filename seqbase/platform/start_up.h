// What the process entry does before anything else: descriptors and memory
// that the rest of the run relies on.
#pragma once

#include <string_view>

namespace platform {

// What a program's entry does first, in the order it needs: standard
// descriptors (before anything opens a file), the command line, writes to a
// closed pipe or past the file-size limit failing rather than killing the
// process, stop signals that leave the outputs whole, and the memory
// reserve. False when not even the reserve can be had: the program then
// writes its report with write_standard_output_directly and stops.
bool start_up(int argc, const char* const* argv) noexcept;

// A program's report of the failure that ended its run, put on standard
// output after what is there. When standard output cannot take it (a write
// there has failed, or fails now, a reader gone included), it goes to
// standard error instead and the run's exit status is 1: a failure always
// leaves a trace.
void put_report(std::string_view text) noexcept;

// The end of a run: what standard output still holds is written. Returns
// the exit status: 0, or 1 after a report that went to standard error, or
// when standard output lost text for another reason than a reader gone (a
// full device, the file-size limit, an error of the device), which standard
// error is then told. A reader that went away (the end of a pipe into head)
// wanted no more: no failure.
int finish_standard_output() noexcept;

// Descriptors 0, 1 and 2 open: one that is closed is opened on /dev/null, so
// that no file the program opens takes the place of standard input, output
// or error (and gets standard output's text written into it).
void open_standard_descriptors() noexcept;

// Sets a little memory aside and gives it back at the first allocation that
// fails, which then raises std::bad_alloc: the failure can still be raised,
// caught and reported, even when the run-time's own reserve for exceptions
// could not be had. False when not even that little memory is there.
bool keep_memory_reserve() noexcept;

// Text written straight to descriptor 1, without allocating anything: for
// the one report left when no memory at all can be had. Once a write there
// fails, this text and the next go to standard error, and
// finish_standard_output returns 1.
void write_standard_output_directly(std::string_view text) noexcept;

}  // namespace platform
