# The start-up routine of EGASCENE.COM. DOS loads the file at offset 0x100 of
# one segment, with CS = DS = ES = SS and SP at the top of the segment. The
# compiled code works with 32-bit registers and addresses in that segment, so
# the upper halves of ESP and EBP must be zero before it runs.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        # The compiled code needs a 386: on an 8086 FLAGS bits 12-15 are always
        # set, on a 286 in real mode always clear.
        pushfw
        pushfw
        popw %ax
        andw $0x0fff, %ax
        pushw %ax
        popfw
        pushfw
        popw %ax
        andw $0xf000, %ax
        cmpw $0xf000, %ax
        je no_386
        orw $0xf000, %ax
        pushw %ax
        popfw
        pushfw
        popw %ax
        popfw
        testw $0xf000, %ax
        jz no_386_flags_restored
        # And a maths coprocessor: without one, the status and control words
        # do not read back as initialised.
        fninit
        movw $0x5a5a, fpu_probe
        fnstsw fpu_probe
        cmpw $0, fpu_probe
        jne no_fpu
        fnstcw fpu_probe
        movw fpu_probe, %ax
        andw $0x103f, %ax
        cmpw $0x003f, %ax
        jne no_fpu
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
no_386:
        popfw
no_386_flags_restored:
        movw $cpu_text, %dx
        jmp refuse
no_fpu:
        movw $fpu_text, %dx
        jmp refuse
no_memory:
        movw $memory_text, %dx
refuse:
        movb $0x09, %ah
        int $0x21
        movw $0x4c01, %ax
        int $0x21

fpu_control:
        .word 0x027f
fpu_probe:
        .word 0
memory_text:
        .ascii "Not enough memory\r\n$"
cpu_text:
        .ascii "This program needs a 386 or later\r\n$"
fpu_text:
        .ascii "This program needs a maths coprocessor\r\n$"

        .section .note.GNU-stack,"",@progbits
