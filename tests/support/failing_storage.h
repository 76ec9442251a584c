// Work storage that fails on request, linked into test builds in place of
// core/work_storage.cpp so that the out-of-storage paths can be exercised.
#pragma once

// Makes the nth request from now on (1-based) and every later one fail;
// 0 lets every request succeed.
void fail_work_alloc_from(int nth);

// Buffers handed out and not yet released.
int live_work_buffers();
