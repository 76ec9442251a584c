// A host interrupt hook for tests that compare two solvers under an
// interrupt: it answers true at the k-th poll. Every solver polls it once per
// stopping test that the gap does not end, so two solvers of the same
// problem see the interrupt in the same iteration. An executable links this
// instead of a pixtv_interrupt_* library.
#pragma once

// The poll that answers true, counted from the next one; 0: never.
void interrupt_at_poll(int poll);
