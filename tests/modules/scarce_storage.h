// Storage that fails on request, for the out-of-memory paths of a module.
//
// A shared library defining both the solvers' work storage and the
// gateways' own storage, linked into a test-only variant of a module in
// place of the real definitions. A shared library is loaded once per
// process, so a test that opens it after loading the module steers and
// inspects the very instance the module uses.
#pragma once

extern "C" {

// Makes the nth request from now on (1-based) of each kind, and every later
// one, fail; 0 lets every request succeed. Restarts both request counts.
void scarce_fail_from(int work_nth, int gateway_nth);

// Blocks handed out and not yet released, of each kind.
int scarce_live_work();
int scarce_live_gateway();

}  // extern "C"
