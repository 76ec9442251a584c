// A host's own interrupt, polled at every stopping test of a TV solve.
//
// Some hosts take SIGINT on a thread of their own and keep the user's
// interrupt as pending state, so a signal handler never sees it. Each build
// links one definition: the plain one answers false, a host's one answers
// true (and consumes the request) when the user asked to interrupt.
#pragma once

bool host_interrupt_requested();
