#include "core/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXTV_SANITIZED_ADDRESSES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PIXTV_SANITIZED_ADDRESSES 1
#endif
#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(PIXTV_SANITIZED_ADDRESSES)
#define PIXTV_MAPPED_STORAGE 1
#endif

namespace {

[[maybe_unused]] std::uintptr_t round_up(std::uintptr_t x, std::uintptr_t to)
{
    return (x + to - 1) / to * to;
}

#if defined(PIXTV_MAPPED_STORAGE)

// Every block is preceded by a header: the extent of its mapping, or a
// length of 0 for a block from malloc. A mapped block keeps its header in
// one page of its own just below the 2 MiB boundary; a malloc'd one 64
// bytes below, which keeps its offset within a cache line.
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

// Blocks from 7/8 of a huge page are mapped; the body ends on a huge page
// boundary when that adds at most an eighth, so that its last part is a
// huge page too.
bool mapped_size(std::size_t bytes)
{
    return bytes >= huge_page_bytes / 8 * 7;
}

void* mapped_obtain(std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (bytes > std::numeric_limits<std::size_t>::max() / 2 - 2 * huge_page_bytes - page)
        return nullptr;
    const std::size_t whole = round_up(bytes, huge_page_bytes);
    const std::size_t body = whole - bytes <= bytes / 8 ? whole : round_up(bytes, page);
    // One page for the header, and room to move the body to a boundary.
    const std::size_t reserve = page + body + huge_page_bytes;
    void* const raw = mmap(nullptr, reserve, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::uintptr_t raw_start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t body_start = round_up(raw_start + page, huge_page_bytes);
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
    return p;
}

void* heap_obtain(std::size_t bytes, bool zeroed)
{
    if (bytes > std::numeric_limits<std::size_t>::max() - malloc_head)
        return nullptr;
    void* const raw = zeroed ? std::calloc(1, malloc_head + bytes)
                             : std::malloc(malloc_head + bytes);
    if (raw == nullptr)
        return nullptr;
    void* const p = static_cast<unsigned char*>(raw) + malloc_head;
    *header_of(p) = block_header{0, raw};
    return p;
}

#endif

}  // namespace

void* large_storage_obtain(std::size_t bytes, bool zeroed)
{
    if (bytes == 0)
        bytes = 1;
#if defined(PIXTV_MAPPED_STORAGE)
    return mapped_size(bytes) ? mapped_obtain(bytes) : heap_obtain(bytes, zeroed);
#else
    return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
#endif
}

void large_storage_release(void* p)
{
    if (p == nullptr)
        return;
#if defined(PIXTV_MAPPED_STORAGE)
    const block_header h = *header_of(p);
    if (h.mapped_bytes != 0)
        munmap(h.start, h.mapped_bytes);
    else
        std::free(h.start);
#else
    std::free(p);
#endif
}

void advise_huge_pages(void* p, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t start = round_up(begin, huge_page_bytes);
    const std::uintptr_t end = (begin + bytes) / huge_page_bytes * huge_page_bytes;
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}
