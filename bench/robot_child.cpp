// The child of the robot benchmarks, on the C library alone so that its start
// is as short as a program's can be. "robot": answers the greeting with
// "ready" and every other line with "stay", and ends at the end of its input.
// "echo": writes every line back. "corner": answers the greeting and walks
// an empty board's way, up column 0 to row 3 and right along it, in both
// passes, as a class's robot that completes every run.
#include <stdlib.h>  // strtol
#include <string.h>  // strcmp, memchr
#include <unistd.h>  // read, write

namespace {

// The answer of the corner walker to a line, or none.
const char* CornerAnswer(const char* line, size_t length) {
  if (length > 8 && memcmp(line, "kestrune", 8) == 0) return "ready\n";
  if (length < 6 || memcmp(line, "sense ", 6) != 0) return nullptr;
  char* after_x = nullptr;
  strtol(line + 6, &after_x, 10);
  const long y = strtol(after_x, nullptr, 10);
  return y > 3 ? "up\n" : "right\n";
}

}  // namespace

int main(int argc, char** argv) {
  const bool echo = argc > 1 && strcmp(argv[1], "echo") == 0;
  const bool corner = argc > 1 && strcmp(argv[1], "corner") == 0;
  char buffer[4096];
  size_t held = 0;
  for (;;) {
    const ssize_t n = read(0, buffer + held, sizeof buffer - held);
    if (n <= 0) return 0;
    held += static_cast<size_t>(n);
    char* start = buffer;
    while (char* feed = static_cast<char*>(
               memchr(start, '\n', held - static_cast<size_t>(start - buffer)))) {
      const size_t length = static_cast<size_t>(feed - start) + 1;
      if (echo) {
        if (write(1, start, length) != static_cast<ssize_t>(length)) return 1;
      } else if (corner) {
        if (const char* answer = CornerAnswer(start, length)) {
          const size_t size = strlen(answer);
          if (write(1, answer, size) != static_cast<ssize_t>(size)) return 1;
        }
      } else {
        const bool hello = length > 8 && memcmp(start, "kestrune", 8) == 0;
        const char* answer = hello ? "ready\n" : "stay\n";
        const size_t size = hello ? 6 : 5;
        if (write(1, answer, size) != static_cast<ssize_t>(size)) return 1;
      }
      start = feed + 1;
    }
    held -= static_cast<size_t>(start - buffer);
    memmove(buffer, start, held);
    if (held == sizeof buffer) held = 0;  // a line too long for the benchmark: dropped
  }
}
