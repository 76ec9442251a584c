// The interrupt flag shared by all TV solves of one module.
//
// 1 means go on, 0 means stop at the next stopping test. Every solve stores 1
// at its start; on_interrupt, installed for SIGINT during a solve, stores 0.
#pragma once

#include <atomic>

extern std::atomic<int> continue_flag;

extern "C" void on_interrupt(int signal_number);
