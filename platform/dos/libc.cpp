// The few pieces of a C library that the DOS build needs: formatted output to
// standard output, exit, sine and cosine, and the memory routines that the
// compiler may call on its own.
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/bios.h"
#include "platform/runtime/trig.h"

namespace {

// Standard output in text mode: "\n" goes out as CR LF, as DOS expects.
struct Out {
  char buffer[128];
  uint16_t n = 0;
  int total = 0;
  void flush() {
    if (n) dos::bios::dos_write(1, buffer, n);
    n = 0;
  }
  void put(char c) {
    if (c == '\n') put_raw('\r');
    put_raw(c);
  }
  void put_raw(char c) {
    if (n == sizeof buffer) flush();
    buffer[n++] = c;
    total++;
  }
  void text(const char *s) {
    while (*s) put(*s++);
  }
  void number(uint32_t v, uint32_t base) {
    char digits[12];
    int k = 0;
    do {
      digits[k++] = "0123456789abcdef"[v % base];
      v /= base;
    } while (v);
    while (k) put(digits[--k]);
  }
};

}  // namespace

extern "C" {

int printf(const char *format, ...) {
  Out out;
  va_list args;
  va_start(args, format);
  for (const char *f = format; *f; f++) {
    if (*f != '%') {
      out.put(*f);
      continue;
    }
    switch (*++f) {
      case 's': {
        const char *s = va_arg(args, const char *);
        out.text(s ? s : "(null)");
        break;
      }
      case 'd': {
        int v = va_arg(args, int);
        if (v < 0) out.put('-');
        out.number(v < 0 ? 0u - (uint32_t)v : (uint32_t)v, 10);
        break;
      }
      case 'u': out.number(va_arg(args, unsigned), 10); break;
      case 'x': out.number(va_arg(args, unsigned), 16); break;
      case 'c': out.put((char)va_arg(args, int)); break;
      case '%': out.put('%'); break;
      case 0: f--; break;  // a lone '%' at the end
      default: out.put('%'); out.put(*f); break;
    }
  }
  va_end(args);
  out.flush();
  return out.total;
}

[[noreturn]] void exit(int status) { dos::bios::dos_exit((uint8_t)status); }

double sin(double x) { return runtime::sine(x); }
double cos(double x) { return runtime::cosine(x); }

// Written with string instructions so that the compiler cannot turn them back
// into calls of themselves. The 32-bit address form counts with ECX.
void *memset(void *dest, int value, size_t count) {
  uint32_t di = (uint32_t)(uintptr_t)dest, cx = count;
  asm volatile("addr32 rep stosb" : "+D"(di), "+c"(cx) : "a"(value) : "memory");
  return dest;
}

void *memcpy(void *dest, const void *src, size_t count) {
  uint32_t di = (uint32_t)(uintptr_t)dest, si = (uint32_t)(uintptr_t)src, cx = count;
  asm volatile("addr32 rep movsb" : "+D"(di), "+S"(si), "+c"(cx) : : "memory");
  return dest;
}

void *memmove(void *dest, const void *src, size_t count) {
  if ((uintptr_t)dest <= (uintptr_t)src || (uintptr_t)dest >= (uintptr_t)src + count)
    return memcpy(dest, src, count);
  uint32_t di = (uint32_t)(uintptr_t)dest + count - 1, si = (uint32_t)(uintptr_t)src + count - 1,
           cx = count;
  asm volatile("std\n\taddr32 rep movsb\n\tcld" : "+D"(di), "+S"(si), "+c"(cx) : : "memory");
  return dest;
}

int memcmp(const void *a, const void *b, size_t count) {
  const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
  for (size_t i = 0; i < count; i++)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  return 0;
}

}  // extern "C"
