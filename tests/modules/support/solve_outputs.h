// Checks shared by the modules whose call returns u, the iteration count and
// the gap (calmpix, fillpix), and the SIGINT machinery that ends their long
// solves.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/embedded_host/mex_host.h"

// What a direct call of the solver gave.
struct solve_result {
    std::vector<double> u;
    double iterations;
    double gap;
};

// The three outputs of a call equal the direct results bit for bit, and u
// is M x N.
void expect_solve_outputs(const mex_call_result& r, std::int32_t M, std::int32_t N,
                          const solve_result& d);

// The same for a volume module: u has exactly the dimensions `dims`.
void expect_volume_outputs(const mex_call_result& r, const std::vector<mwSize>& dims,
                           const solve_result& d);

// A successful call with room for max(nlhs, 1) outputs: all three arrays
// were made, those with room returned, and u (and with nlhs 3 the rest) are
// the direct results.
void expect_outputs_in_room(const mex_call_result& r, int nlhs, std::int32_t M, std::int32_t N,
                            const solve_result& d);

// max_iter as given, and the count that reaches the solver: truncated
// toward zero, and INT32_MIN for what is out of range, which ends the solve
// at once.
struct max_iter_case {
    double given;
    std::int32_t reaches_solver;
};

const std::vector<max_iter_case>& max_iter_cases();

// A direct solve capped at `reaches_solver` from f: none at all returns f
// with no iterations and a zero gap, any other runs every iteration.
void expect_capped(const solve_result& d, std::int32_t reaches_solver,
                   const std::vector<double>& f);

// Calls the module (as checked_call) while a SIGINT is sent every
// millisecond until the call returns. Until the solve installs its handler
// the signals land in a quiet handler of the test's own; with `ignored`,
// SIGINT is ignored (SIG_IGN) instead, and the test fails if the call
// changed that. Only where there are POSIX signals (tests/support/sigint.h).
mex_call_result call_under_sigint(mex_entry entry, int nlhs, const std::vector<mxArray*>& inputs,
                                  bool ignored = false);

// An interrupted solve returned without error, at a count short of
// max_iter, with a finite gap.
void expect_interrupted(const mex_call_result& r, double max_iter);
