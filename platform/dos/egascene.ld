/* A tiny-model DOS program: code, data and stack in one 64 KiB segment, the
   code starting at 0x100 after the program segment prefix. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_BYTES = 0x2000;

SECTIONS
{
  . = 0x100;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Constructors would need running before main; the program has none. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  __file_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*) *(.dtors*) }
}

ASSERT(SIZEOF(.init_array) == 0, "static constructors are not run by the start-up")
ASSERT(__bss_end + STACK_BYTES <= 0xFFFE, "program too large: code, data and stack must fit in 64 KiB")
