#include "platform/work_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <new>
#include <string>

#include "platform/exceptions.h"

#if defined(__SANITIZE_ADDRESS__)
#define WORK_BLOCK_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WORK_BLOCK_FROM_HEAP 1
#endif
#endif

namespace platform {

namespace {

[[noreturn]] void refuse(std::size_t bytes) {
  raise(standard::STORAGE_ERROR, "work block of " + std::to_string(bytes) + " bytes");
}

// Created on first use by each thread that computes; constant-initialised,
// so nothing runs before main.
thread_local Work_Block kept;
thread_local bool kept_lent = false;

}  // namespace

#ifdef WORK_BLOCK_FROM_HEAP

std::uint8_t* Work_Block::allocate(std::size_t bytes) {
  if (data_ != nullptr && bytes == size_) return data_;
  release();
  data_ = new (std::nothrow) std::uint8_t[bytes == 0 ? 1 : bytes];
  if (!data_) refuse(bytes);
  size_ = bytes;
  return data_;
}

void Work_Block::release() noexcept {
  delete[] data_;
  data_ = nullptr;
  size_ = 0;
}

#else

namespace {

// How a large block gets its pages. The programs probe; the others are
// there for bench/work-block-pages.sh, which builds one variant of zarn per
// value of ZARN_WORK_BLOCK_PAGES and times them.
enum class Pages {
  probed,             // huge pages, faulted in ahead while they come fast
  advised,            // MADV_HUGEPAGE, faulted in by the fill
  advised_populated,  // MADV_HUGEPAGE, then MADV_POPULATE_WRITE
  small,              // no advice
  small_populated,    // MADV_POPULATE_WRITE
  no_huge,            // MADV_NOHUGEPAGE
};
#ifndef ZARN_WORK_BLOCK_PAGES
#define ZARN_WORK_BLOCK_PAGES probed
#endif
constexpr Pages pages = Pages::ZARN_WORK_BLOCK_PAGES;

constexpr std::size_t huge_from = std::size_t(4) << 20;

// Huge pages only back ranges that start on their boundary; a block that
// starts on one keeps them when it grows or moves.
constexpr std::size_t huge_page = std::size_t(2) << 20;

// Fresh memory for Bytes at an address on a huge-page boundary, or MAP_FAILED.
void* map_aligned(std::size_t bytes) {
  const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
  const std::size_t length = (bytes + page - 1) / page * page;
  const std::size_t span = length + huge_page;
  void* area = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return area;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t aligned = (start + huge_page - 1) & ~std::uintptr_t(huge_page - 1);
  if (aligned > start) ::munmap(area, aligned - start);
  ::munmap(reinterpret_cast<void*>(aligned + length), start + span - (aligned + length));
  return reinterpret_cast<void*>(aligned);
}

// Grown in place when the addresses after the block are free, else moved
// whole (page tables, not bytes) to a fresh aligned place: the pages
// already touched stay with the block.
void* grown(void* block, std::size_t size, std::size_t bytes) {
#if defined(MREMAP_MAYMOVE) && defined(MREMAP_FIXED)
  void* at = ::mremap(block, size, bytes, 0);
  if (at != MAP_FAILED) return at;
  void* target = map_aligned(bytes);
  if (target == MAP_FAILED) return target;
  at = ::mremap(block, size, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (at == MAP_FAILED) ::munmap(target, bytes);
  return at;
#else
  (void)block, (void)size, (void)bytes;
  return MAP_FAILED;
#endif
}

// The calling thread's own time: another process taking the core does not
// count.
double thread_seconds() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Huge pages fault in 512 times less often than small ones and spare the
// fill and the traceback most TLB misses: right after another run, or after
// a process that filled memory, a 12000 x 12000 couple takes 0.23 s with
// them and 0.28 to 0.36 s with small pages. But a virtual machine whose host
// takes back the memory left free for a few seconds (in blocks of huge-page
// size and up, where small pages mostly come from smaller pieces) must
// fetch each huge page back first: 6 ms where a ready one takes 0.3 ms, and
// the same run took 1.5 s instead of 0.3 s after a few idle seconds. So the
// huge pages are faulted in ahead of the fill, one at a time, while they
// come fast; from two slow ones in a row on (one can be an interrupt), the
// rest of the block takes small pages, faulted in at once. Compared by
// bench/work-block-pages.sh.
constexpr double slow_huge_page = 2e-3;

#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)

// Probes [From, To) of Block, a zero written in each huge page: the pages
// from the first huge-page boundary at or after From are fresh, so that no
// byte changes.
void probe_huge_pages(std::uint8_t* block, std::size_t from, std::size_t to) {
  std::size_t at = (from + huge_page - 1) & ~(huge_page - 1);
  if (at + huge_page > to) return;
  ::madvise(block + at, to - at, MADV_HUGEPAGE);
  for (int slow = 0; at + huge_page <= to; at += huge_page) {
    const double before = thread_seconds();
    static_cast<volatile std::uint8_t*>(block)[at] = 0;
    slow = thread_seconds() - before > slow_huge_page ? slow + 1 : 0;
    if (slow == 2) {
      std::uint8_t* const rest = block + at + huge_page;
      ::madvise(rest, to - at - huge_page, MADV_NOHUGEPAGE);
#ifdef MADV_POPULATE_WRITE
      ::madvise(rest, to - at - huge_page, MADV_POPULATE_WRITE);
#endif
      return;
    }
  }
}

// The pages of [From, To) of Block, which starts on a huge-page boundary;
// those before From are already touched. Advice only: where the system
// refuses it, nothing changes.
void take_pages(std::uint8_t* block, std::size_t from, std::size_t to) {
  std::uint8_t* const start = block + from;
  const std::size_t bytes = to - from;
  if (pages == Pages::probed) probe_huge_pages(block, from, to);
  if (pages == Pages::advised || pages == Pages::advised_populated) ::madvise(start, bytes, MADV_HUGEPAGE);
  if (pages == Pages::no_huge) ::madvise(start, bytes, MADV_NOHUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  if (pages == Pages::advised_populated || pages == Pages::small_populated)
    ::madvise(start, bytes, MADV_POPULATE_WRITE);
#endif
}

#else

void take_pages(std::uint8_t*, std::size_t, std::size_t) {}

#endif

}  // namespace

std::uint8_t* Work_Block::allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes <= size_) return data_;
  std::size_t touched = size_;
  void* block = data_ != nullptr ? grown(data_, size_, bytes) : MAP_FAILED;
  if (block == MAP_FAILED) {
    release();
    touched = 0;
    block = map_aligned(bytes);
    if (block == MAP_FAILED) refuse(bytes);
  }
  data_ = static_cast<std::uint8_t*>(block);
  size_ = bytes;
  if (bytes >= huge_from) take_pages(data_, touched, bytes);
  return data_;
}

void Work_Block::release() noexcept {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

#endif

Work_Loan::Work_Loan() noexcept : block_(&own_) {
  if (!kept_lent) {
    kept_lent = true;
    block_ = &kept;
  }
}

Work_Loan::~Work_Loan() {
  if (block_ == &kept) kept_lent = false;
}

}  // namespace platform
