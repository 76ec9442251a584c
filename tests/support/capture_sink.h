// Message sink of the test executables: keeps what the core prints so that
// tests can compare it, and counts the flushes.
#pragma once

#include <string>

// Everything printed since the last clear, and the flushes seen since then.
const std::string& captured_output();
int captured_flushes();
void clear_captured_output();

// The printed text together with the flush points, each flush shown as "|F|".
const std::string& captured_trace();
