// Forwarders for the few C library entry points that the static C++ runtime
// of the build root calls but that the oldest glibc the wheel supports lacks.
// They are linked into the core only for the portable wheel, and hidden, so
// that the core neither exports them nor binds to a newer glibc for them.
//
// The build root's libstdc++.a was compiled against a glibc whose headers map
// strtol and friends to the C23 names and which exports __libc_single_threaded
// and arc4random; glibc 2.26 has the older names of each.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/random.h>

#define KELDA_HIDDEN __attribute__((visibility("hidden")))

extern "C" {

KELDA_HIDDEN long __isoc23_strtol(const char* s, char** end, int base) { return std::strtol(s, end, base); }
KELDA_HIDDEN unsigned long __isoc23_strtoul(const char* s, char** end, int base) {
  return std::strtoul(s, end, base);
}
KELDA_HIDDEN long long __isoc23_strtoll(const char* s, char** end, int base) { return std::strtoll(s, end, base); }
KELDA_HIDDEN unsigned long long __isoc23_strtoull(const char* s, char** end, int base) {
  return std::strtoull(s, end, base);
}

// libstdc++ skips atomic reference counting while this is non-zero. Zero is
// always safe: counts stay atomic, as in any process that has started threads.
KELDA_HIDDEN char __libc_single_threaded = 0;

// Used by std::random_device. getrandom (glibc 2.25) blocks only until the
// kernel's pool is first seeded, like arc4random.
KELDA_HIDDEN std::uint32_t arc4random(void) {
  std::uint32_t value = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  std::size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      std::abort();  // no source of randomness: arc4random never fails either
    }
  }
  return value;
}

}  // extern "C"
