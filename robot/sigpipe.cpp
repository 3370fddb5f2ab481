// The thread's count of robots, and SIGPIPE blocked while it has any.
#include "robot/sigpipe.h"

#include <pthread.h>  // pthread_sigmask
#include <signal.h>
#include <time.h>  // timespec

#include <cerrno>

namespace robot {
namespace {

thread_local int t_holders = 0;
thread_local bool t_was_blocked = false;

sigset_t SigpipeSet() {
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, SIGPIPE);
  return set;
}

}  // namespace

SigpipeHeld::SigpipeHeld() {
  if (t_holders++ > 0) return;
  const sigset_t sigpipe = SigpipeSet();
  sigset_t old_mask;
  ::pthread_sigmask(SIG_BLOCK, &sigpipe, &old_mask);
  t_was_blocked = ::sigismember(&old_mask, SIGPIPE) == 1;
}

SigpipeHeld::~SigpipeHeld() {
  if (--t_holders > 0 || t_was_blocked) return;
  // A SIGPIPE of another write of this thread's meanwhile is delivered now.
  const sigset_t sigpipe = SigpipeSet();
  ::pthread_sigmask(SIG_UNBLOCK, &sigpipe, nullptr);
}

void TakeSigpipe() {
  const sigset_t sigpipe = SigpipeSet();
  const timespec zero{};
  while (::sigtimedwait(&sigpipe, nullptr, &zero) < 0 && errno == EINTR) {
  }
}

}  // namespace robot
