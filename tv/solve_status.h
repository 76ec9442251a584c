// What a TV solve reports to its caller besides its results.
#pragma once

enum solve_status {
    solve_ok = 0,        // the solve ran; u, iterations and gap are written
    solve_no_memory = 1  // work storage could not be had; nothing is written
};
