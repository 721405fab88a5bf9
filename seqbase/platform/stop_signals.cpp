/*
 * Lets a stop signal leave each watched output as its record describes, then end the process by
 * that signal. catch_stop_signals installs on_stop_signal, and records enter and leave a fixed
 * table through watch_at_stop and forget_at_stop. While any Stop_Held lives, a signal waits in
 * waiting_signal, and the last holder's destructor carries it out. A second signal, whether one is
 * already waiting or the records are being carried out, ends the run at once through end_by.
 */
#include "platform/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "platform/text_io.h"

namespace platform {

namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Touched by the handler: only lock-free atomics and sig_atomic_t.
static_assert(std::atomic<Stop_Record*>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<const char*>::is_always_lock_free && std::atomic<const char* const*>::is_always_lock_free &&
              std::atomic<std::size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
// Eight slots, where null marks a free one; they are claimed and released by compare-and-exchange.
std::atomic<Stop_Record*> watched[8]{};
// held counts live Stop_Held objects, and waiting_signal keeps the one signal deferred meanwhile,
// zero when there is none.
volatile std::sig_atomic_t held = 0;
volatile std::sig_atomic_t waiting_signal = 0;
volatile std::sig_atomic_t stopping = 0;

// Everything below runs inside a signal handler too: system calls that are
// safe there, and nothing that allocates or locks.

[[noreturn]] void end_by(int signal) noexcept {
  // The default action is restored and the signal unblocked, so that raise ends the process with a
  // status that shows the signal.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // only if the signal's action failed to end the process
}

// For each record, the made-ahead files go whatever FD is; a negative FD stops there, otherwise
// the file is emptied and the made file removed, or the kept whole pieces are written.
[[noreturn]] void stop(int signal) noexcept {
  stopping = 1;
  for (std::atomic<Stop_Record*>& slot : watched) {
    const Stop_Record* record = slot.load();
    if (!record) continue;
    if (const char* const* ahead = record->made_ahead.load()) {
      for (std::size_t i = 0, count = record->ahead_count.load(); i < count; ++i) ::unlink(ahead[i]);
    }
    const int fd = record->fd.load();
    if (fd < 0) continue;
    if (record->empty_file.load()) static_cast<void>(::ftruncate(fd, 0));
    if (const char* made = record->made.load()) ::unlink(made);
    if (const std::size_t size = record->size.load(); size > 0) write_all(fd, record->whole.load(), size);
  }
  end_by(signal);
}

extern "C" void on_stop_signal(int signal) {
  if (stopping) end_by(signal);
  if (held > 0) {
    if (waiting_signal != 0) end_by(signal);
    waiting_signal = signal;
    return;
  }
  stop(signal);
}

}  // namespace

void catch_stop_signals() noexcept {
  for (const int signal : stop_signals) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // A second signal must reach the handler while the first is carried out.
    action.sa_flags = SA_RESTART | SA_NODEFER;
    ::sigaction(signal, &action, nullptr);
  }
}

// A record already watched takes no second slot; false only when all eight are taken.
bool watch_at_stop(Stop_Record& record) noexcept {
  for (std::atomic<Stop_Record*>& slot : watched) {
    if (slot.load() == &record) return true;
  }
  for (std::atomic<Stop_Record*>& slot : watched) {
    Stop_Record* empty = nullptr;
    if (slot.compare_exchange_strong(empty, &record)) return true;
  }
  return false;
}

void forget_at_stop(Stop_Record& record) noexcept {
  for (std::atomic<Stop_Record*>& slot : watched) {
    Stop_Record* expected = &record;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

// The fence keeps the compiler from moving changes to the records before the count rises, since
// the handler judges by held alone.
Stop_Held::Stop_Held() noexcept {
  held = held + 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

Stop_Held::~Stop_Held() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  held = held - 1;
  // The last holder to go carries out the signal that waited.
  if (held == 0 && waiting_signal != 0) stop(waiting_signal);
}

}  // namespace platform
