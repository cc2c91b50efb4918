// The machine-context switch for x86-64 (System V): save the callee-saved
// registers on the running stack, swap stack pointers, restore the other
// context's registers from its stack.
//
//   void nolt_switch_stack(void** save_sp, void* new_sp)
//
// A fresh stack is prepared so that the first switch to it "returns" into
// nolt_context_start, which aligns the stack and calls nolt_context_main.

        .text
        .globl  nolt_switch_stack
        .type   nolt_switch_stack, @function
nolt_switch_stack:
        pushq   %rbp
        pushq   %rbx
        pushq   %r12
        pushq   %r13
        pushq   %r14
        pushq   %r15
        movq    %rsp, (%rdi)
        movq    %rsi, %rsp
        popq    %r15
        popq    %r14
        popq    %r13
        popq    %r12
        popq    %rbx
        popq    %rbp
        ret
        .size   nolt_switch_stack, .-nolt_switch_stack

        .globl  nolt_context_start
        .type   nolt_context_start, @function
nolt_context_start:
        xorl    %ebp, %ebp
        andq    $-16, %rsp
        call    nolt_context_main
        ud2
        .size   nolt_context_start, .-nolt_context_start

        .section .note.GNU-stack,"",@progbits
