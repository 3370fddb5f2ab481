// The child of the robot benchmarks, on the C library alone so that its start
// is as short as a program's can be. "robot": answers the greeting with
// "ready" and every other line with "stay", and ends at the end of its input.
// "echo": writes every line back.
#include <string.h>  // strcmp, memchr
#include <unistd.h>  // read, write

int main(int argc, char** argv) {
  const bool echo = argc > 1 && strcmp(argv[1], "echo") == 0;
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
