// The machine as the DOS build sees it: DOS and BIOS interrupt calls, I/O
// ports and the video memory segment. Everything else in the DOS build goes
// through these.
#pragma once

#include <stdint.h>

namespace dos::bios {

// ---- DOS (interrupt 21h) ----

// A file function: it sets the carry flag when it fails. AX after the call, or -1.
inline int dos_call(uint16_t ax, uint16_t bx, uint16_t cx, const void *dx) {
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(bx), "c"(cx), "d"((uint16_t)(uintptr_t)dx)
               : "memory");
  return failed ? -1 : ax;
}

// Writes to a handle; the number of bytes written, or -1.
inline int dos_write(uint16_t handle, const void *data, uint16_t count) { return dos_call(0x4000, handle, count, data); }

// Opens a file for reading; the handle, or -1.
inline int dos_open_read(const char *name) { return dos_call(0x3D00, 0, 0, name); }

// Reads up to count bytes; the number read (0 at the end), or -1.
inline int dos_read(uint16_t handle, void *data, uint16_t count) { return dos_call(0x3F00, handle, count, data); }

// Creates (or truncates) a file for writing, with no attributes; the handle, or -1.
inline int dos_create(const char *name) { return dos_call(0x3C00, 0, 0, name); }

inline void dos_close(uint16_t handle) {
  uint16_t ax;
  asm volatile("int $0x21" : "=a"(ax) : "a"((uint16_t)0x3E00), "b"(handle) : "cc", "memory");
}

// true when the handle is a character device, not a file.
inline bool dos_is_device(uint16_t handle) {
  uint16_t ax, dx;
  bool failed;
  asm volatile("int $0x21"
               : "=a"(ax), "=d"(dx), "=@ccc"(failed)
               : "a"((uint16_t)0x4400), "b"(handle)
               : "memory");
  return !failed && (dx & 0x80);
}

[[noreturn]] inline void dos_exit(uint8_t status) {
  asm volatile("int $0x21" : : "a"((uint16_t)(0x4C00 | status)) : "memory");
  __builtin_unreachable();
}

// ---- video BIOS (interrupt 10h) ----
// Some video BIOSes change registers they do not return anything in, so every
// call here lets the compiler keep nothing in them.

inline uint8_t video_mode() {
  uint16_t ax;
  uint16_t bx;
  asm volatile("int $0x10" : "=a"(ax), "=b"(bx) : "a"((uint16_t)0x0F00)
               : "cc", "memory", "ecx", "edx", "esi", "edi");
  return (uint8_t)ax;
}

inline void set_video_mode(uint8_t mode) {
  uint16_t ax;
  asm volatile("int $0x10" : "=a"(ax) : "a"((uint16_t)mode) : "cc", "memory", "ebx", "ecx", "edx", "esi", "edi");
}

inline void show_video_page(uint8_t page) {
  uint16_t ax;
  asm volatile("int $0x10" : "=a"(ax) : "a"((uint16_t)(0x0500 | page))
               : "cc", "memory", "ebx", "ecx", "edx", "esi", "edi");
}

// The adapter the EGA and VGA modes need: a VGA, or an EGA on a colour
// monitor with at least 128 KiB (two pages of the 640 x 350 mode).
inline bool has_ega_or_vga() {
  uint16_t ax, bx, cx = 0;
  asm volatile("int $0x10" : "=a"(ax), "=b"(bx) : "a"((uint16_t)0x1A00)
               : "cc", "memory", "ecx", "edx", "esi", "edi");
  if ((ax & 0xFF) == 0x1A && ((bx & 0xFF) == 0x08 || (bx & 0xFF) == 0x07)) return true;
  asm volatile("int $0x10"
               : "=a"(ax), "=b"(bx), "+c"(cx)
               : "a"((uint16_t)0x1200), "b"((uint16_t)0xFF10)
               : "cc", "memory", "edx", "esi", "edi");
  uint8_t monitor = bx >> 8, memory = bx & 0xFF;
  return memory != 0x10 && monitor == 0 && memory >= 1;
}

// ---- keyboard BIOS (interrupt 16h) ----

// Function 1: true and the key word when one waits; it stays queued.
inline bool key_waiting(uint16_t *word) {
  uint16_t ax;
  bool empty;
  asm volatile("int $0x16" : "=a"(ax), "=@ccz"(empty) : "a"((uint16_t)0x0100) : "memory");
  *word = ax;
  return !empty;
}

// Function 5: puts a key word into the buffer as if typed; false when the
// buffer is full and the word is dropped.
inline bool type_key(uint16_t word) {
  uint16_t ax;
  asm volatile("int $0x16" : "=a"(ax) : "a"((uint16_t)0x0500), "c"(word) : "cc", "memory");
  return (ax & 0xFF) == 0;
}

// Function 0: takes the oldest key word (waits when none does).
inline uint16_t take_key() {
  uint16_t ax;
  asm volatile("int $0x16" : "=a"(ax) : "a"((uint16_t)0x0000) : "cc", "memory");
  return ax;
}

// ---- ports and video memory ----

inline void out16(uint16_t port, uint16_t value) {
  asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}

inline uint8_t in8(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

inline void out8(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

constexpr uint16_t kVideoSegment = 0xA000;

// Reads the byte at A000:offset (loading the adapter's latches), then writes
// it back: with set/reset on, what lands is the set/reset colour in the bits
// of the bit mask.
inline void video_touch(uint16_t offset) {
  asm volatile(
      "movw %w1, %%fs\n\t"
      "movb %%fs:(%0), %%al\n\t"
      "movb %%al, %%fs:(%0)"
      :
      : "b"(offset), "r"(kVideoSegment)
      : "eax", "memory");
}

// Writes count bytes from A000:offset on (the value is that of set/reset).
inline void video_fill(uint16_t offset, uint16_t count) {
  uint32_t di = offset, cx = count;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w2, %%es\n\t"
      "addr32 rep stosb\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx)
      : "r"(kVideoSegment), "a"(0)
      : "memory");
}

// Reads count bytes from A000:offset into data (one plane: see the read map).
inline void video_read(uint16_t offset, void *data, uint16_t count) {
  uint32_t si = offset, di = (uint16_t)(uintptr_t)data, cx = count;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w3, %%ds\n\t"
      "addr32 rep movsb\n\t"
      "popw %%ds"
      : "+S"(si), "+D"(di), "+c"(cx)
      : "r"(kVideoSegment)
      : "memory");
}

}  // namespace dos::bios
