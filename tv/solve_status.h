// What a TV solve reports to its caller besides its results.
#pragma once

enum solve_status {
    solve_ok = 0,         // the solve ran; u, iterations and gap are written
    solve_no_memory = 1,  // work storage could not be had; nothing is written
    // The solve ran and a SIGINT came while it did (tv/interrupt.h): it
    // stopped at its next stopping test, or ended on its own just before.
    // u, iterations and gap are written as for solve_ok.
    solve_interrupted = 2
};
