# The start-up routine of EGASCENE.COM. DOS loads the file at offset 0x100 of
# one segment, with CS = DS = ES = SS and SP at the top of the segment. The
# compiled code works with 32-bit registers and addresses in that segment, so
# the upper halves of ESP and EBP must be zero before it runs.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        # The whole 64 KiB segment must be ours: the PSP holds the segment
        # just past the memory DOS gave us.
        movw 2, %ax
        movw %cs, %bx
        subw %bx, %ax
        cmpw $0x1000, %ax
        jb no_memory
        # Uninitialised data is not in the file: clear it.
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        xorb %al, %al
        rep stosb
        movzwl %sp, %esp
        xorl %ebp, %ebp
        # Doubles round to 53 bits as on every other build, all exceptions
        # masked, rounding to nearest.
        fninit
        fldcw fpu_control
        calll main
        movb $0x4c, %ah
        int $0x21
no_memory:
        movw $memory_text, %dx
        movb $0x09, %ah
        int $0x21
        movw $0x4c01, %ax
        int $0x21

fpu_control:
        .word 0x027f
memory_text:
        .ascii "Not enough memory\r\n$"

        .section .note.GNU-stack,"",@progbits
