#include "core/work_storage.h"

#include "core/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// On Linux, buffers of a huge page or more are mapped directly, starting on
// a 2 MiB boundary and marked for transparent huge pages: the first touch of
// a fresh buffer then costs one fault per 2 MiB instead of one per 4 KiB
// (where the system grants them; otherwise the mapping behaves as before),
// the pages come zeroed from the kernel, and release returns them at once.
// Smaller buffers, and every buffer on other systems, come from malloc.
// Under AddressSanitizer every buffer comes from malloc, so that it guards
// each one's bounds.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXTV_SANITIZED_ADDRESSES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PIXTV_SANITIZED_ADDRESSES 1
#endif
#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(PIXTV_SANITIZED_ADDRESSES)
#define PIXTV_MAPPED_WORK 1
#endif

namespace {

bool bytes_of(std::size_t count, std::size_t& bytes)
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(double))
        return false;
    bytes = (count == 0 ? 1 : count) * sizeof(double);
    return true;
}

#if defined(PIXTV_MAPPED_WORK)

const std::size_t huge_page = huge_page_bytes;

// Every buffer is preceded by a header: the length of its mapping, or 0 for
// a buffer from malloc. A mapped buffer keeps its header in one page of its
// own just below the 2 MiB boundary; a malloc'd one 64 bytes below, which
// keeps its offset within a cache line.
struct block_header {
    std::size_t mapped_bytes;
    void* start;
};
const std::size_t malloc_head = 64;
static_assert(sizeof(block_header) <= malloc_head, "the header fits its room");

block_header* header_of(void* p)
{
    return static_cast<block_header*>(p) - 1;
}

std::size_t round_up(std::size_t x, std::size_t to)
{
    return (x + to - 1) / to * to;
}

double* mapped_alloc(std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (bytes > std::numeric_limits<std::size_t>::max() - 2 * huge_page - 2 * page)
        return nullptr;
    const std::size_t body = round_up(bytes, page);
    // One page for the header, and room to move the body to a boundary.
    const std::size_t reserve = page + body + huge_page;
    void* const raw = mmap(nullptr, reserve, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::uintptr_t raw_start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t body_start = round_up(raw_start + page, huge_page);
    const std::uintptr_t start = body_start - page;
    const std::uintptr_t end = body_start + body;
    // Give back what lies outside [start, end).
    if (start > raw_start)
        munmap(raw, start - raw_start);
    if (raw_start + reserve > end)
        munmap(reinterpret_cast<void*>(end), raw_start + reserve - end);
    void* const p = reinterpret_cast<void*>(body_start);
    advise_huge_pages(p, body);
    *header_of(p) = block_header{end - start, reinterpret_cast<void*>(start)};
    return static_cast<double*>(p);
}

double* heap_alloc(std::size_t bytes, bool zeroed)
{
    if (bytes > std::numeric_limits<std::size_t>::max() - malloc_head)
        return nullptr;
    void* const raw = zeroed ? std::calloc(1, malloc_head + bytes)
                             : std::malloc(malloc_head + bytes);
    if (raw == nullptr)
        return nullptr;
    void* const p = static_cast<unsigned char*>(raw) + malloc_head;
    *header_of(p) = block_header{0, raw};
    return static_cast<double*>(p);
}

double* obtain(std::size_t count, bool zeroed)
{
    std::size_t bytes = 0;
    if (!bytes_of(count, bytes))
        return nullptr;
    return bytes >= huge_page ? mapped_alloc(bytes) : heap_alloc(bytes, zeroed);
}

#else

double* obtain(std::size_t count, bool zeroed)
{
    std::size_t bytes = 0;
    if (!bytes_of(count, bytes))
        return nullptr;
    return static_cast<double*>(zeroed ? std::calloc(1, bytes) : std::malloc(bytes));
}

#endif

}  // namespace

double* work_alloc(std::size_t count)
{
    return obtain(count, false);
}

double* work_alloc_zeroed(std::size_t count)
{
    return obtain(count, true);
}

void work_release(double* p)
{
    if (p == nullptr)
        return;
#if defined(PIXTV_MAPPED_WORK)
    const block_header h = *header_of(p);
    if (h.mapped_bytes != 0)
        munmap(h.start, h.mapped_bytes);
    else
        std::free(h.start);
#else
    std::free(p);
#endif
}
