// Loading a module and calling it as a real host does: room for
// max(nlhs, 1) outputs, the error exit caught, and everything the module made
// but did not hand back reclaimed.
#include <algorithm>
#include <cstdint>

#include "tests/embedded_host/host_state.h"
#include "tests/embedded_host/mex_host.h"
#include "tests/embedded_host/shared_library.h"

namespace {

// Opens a module's library, finds its mexFunction and runs it while recording what the call did.
// The entry that mex_host_load stores points into the library, so mex_host_unload must come after
// the last mex_host_call. The serial number noted just before the entry runs separates the arrays
// the call made from older ones.
const int guard_count = 4;
char guard_marks[guard_count];

// Gives each guard slot a distinct non-null address that belongs to no array; it serves only for
// comparison.
mxArray* guard_value(int k)
{
    return reinterpret_cast<mxArray*>(&guard_marks[k]);
}

// Liveness comes first: a slot may hold a freed array or a stray pointer, whose serial must not be
// read.
bool made_by_call(const mxArray* a, std::uint64_t first_serial)
{
    return host_is_live(a) && a->serial >= first_serial;
}

}  // namespace

bool mex_host_load(const char* path, mex_module& module, std::string& error)
{
    module.handle = library_open(path, error);
    module.entry = nullptr;
    if (module.handle == nullptr)
        return false;
    void* symbol = library_symbol(module.handle, "mexFunction");
    if (symbol == nullptr) {
        error = std::string("no mexFunction in ") + path;
        library_close(module.handle);
        // Cleared so that a later mex_host_unload does not close the library twice.
        module.handle = nullptr;
        return false;
    }
    module.entry = reinterpret_cast<mex_entry>(symbol);
    return true;
}

void mex_host_unload(mex_module& module)
{
    if (module.handle != nullptr)
        library_close(module.handle);
    module.handle = nullptr;
    module.entry = nullptr;
}

mex_call_result mex_host_call(mex_entry entry, int nlhs, const mxArray* const* inputs,
                              int nrhs)
{
    const int room = std::max(nlhs, 1);
    // With nlhs = 0, room is 1: slot 0 starts null and slots 1 to 4 hold the guards.
    std::vector<mxArray*> slots(static_cast<std::size_t>(room + guard_count), nullptr);
    for (int k = 0; k < guard_count; ++k)
        slots[static_cast<std::size_t>(room + k)] = guard_value(k);
    std::vector<const mxArray*> prhs(inputs, inputs + nrhs);

    mex_call_result result{};
    const std::uint64_t first_serial = host_next_serial();
    try {
        entry(nlhs, slots.data(), nrhs, prhs.data());
    } catch (const host_error& e) {
        result.raised = true;
        result.error_id = e.id;
        result.error_message = e.message;
    }

    for (int k = 0; k < guard_count; ++k)
        if (slots[static_cast<std::size_t>(room + k)] != guard_value(k))
            result.overrun = true;

    result.outputs.assign(static_cast<std::size_t>(room), nullptr);
    // After an error the outputs stay null, so the last loop frees all the call left alive.
    if (!result.raised) {
        for (int k = 0; k < room; ++k) {
            mxArray* a = slots[static_cast<std::size_t>(k)];
            if (a == nullptr)
                continue;
            if (made_by_call(a, first_serial))
                result.outputs[static_cast<std::size_t>(k)] = a;
            else
                ++result.foreign_outputs;
        }
    }

    // Counts serial numbers handed out, so arrays already destroyed during the call are included.
    result.made = static_cast<int>(host_next_serial() - first_serial);

    // Whatever the call made and is not returned goes back to the host.
    for (mxArray* a : host_live_list()) {
        if (a->serial < first_serial)
            continue;
        if (std::find(result.outputs.begin(), result.outputs.end(), a) !=
            result.outputs.end())
            continue;
        ++result.reclaimed;
        // Freeing here does not disturb the loop, which walks a copy of the list.
        host_free_array(a);
    }
    return result;
}
