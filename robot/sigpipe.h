// SIGPIPE held back in a thread while it writes to robots, so that a robot
// that closed its input gives EPIPE instead of a signal that ends Kestrune.
#pragma once

namespace robot {

// Blocks SIGPIPE in the calling thread while one of these lives in it (the
// first blocks, the last unblocks, unless the thread had blocked it itself).
// Made and destroyed in the same thread.
class SigpipeHeld {
 public:
  SigpipeHeld();
  ~SigpipeHeld();
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;
};

// Takes the SIGPIPE that a write to a closed pipe left pending in this
// thread, where it is held back.
void TakeSigpipe();

}  // namespace robot
