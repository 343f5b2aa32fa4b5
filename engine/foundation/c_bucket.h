// Fixed-size element pools. A pool takes large pages from the system and
// hands out elements of one size: released ones from a free list first, then
// fresh ones from the newest page, top down. Released elements go back on the
// free list and pages are never returned.
//
// Registered pools (the memory manager's size classes) take their pages from
// the manager, which maps each one on its own and enters it in its page map,
// so that MemoryManager::Free can route any element back to its pool by
// address alone; each is used under its own size-class lock. Unregistered
// pools are private to their owners, who provide any locking they need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/foundation/memory_manager.h"

class CBucketBase {
public:
    virtual ~CBucketBase() = default;
    // Forgets the page list and the free list and zeroes both counts.
    virtual void Reset() = 0;
    // Checks that every free element lies inside one of the pool's pages;
    // a stray element sets MemoryManager::FlagBucketError and stops the process.
    virtual void ValidateFreeList() = 0;
    virtual uint32_t ElementSize() const = 0;
    // Puts an element back on the free list; always true.
    virtual bool Free(void* element) = 0;

    // Elements seen by ValidateFreeList over all pools.
    static uint64_t s_ValidatedElements;

protected:
    // A page of the given size for a registered pool, mapped on its own and
    // entered in the manager's page map under the pool; null when the system
    // has no memory. Registered pages are never given back.
    static void* NewRegisteredPage(size_t bytes, CBucketBase* owner);
    // Reports a free element outside every page and stops the process.
    [[noreturn]] static void FailValidation(const void* element);
};

template <uint32_t kElementSize, uint32_t kPageCapacity, bool kRegistered>
class CBucket final : public CBucketBase {
    static_assert(kElementSize >= 8, "an element must hold the free-list link");
    static_assert((kElementSize & (kElementSize - 1)) == 0, "element sizes are powers of two");

public:
    static constexpr uint32_t kPageBytes = kPageCapacity + kElementSize + 16;
    // One element less than the capacity: the page header pushes the first
    // element up to the next multiple of the element size.
    static constexpr uint32_t kElementsPerPage = kPageCapacity / kElementSize - 1;

    void Reset() override {
        m_Pages = nullptr;
        m_FreeList = nullptr;
        m_Uncarved = nullptr;
        m_Lowest = nullptr;
        m_Used = 0;
        m_FreeCount = 0;
    }

    void ValidateFreeList() override {
        for (void* e = m_FreeList; e != nullptr; e = *static_cast<void**>(e)) {
            ++s_ValidatedElements;
            bool inside = false;
            for (uint8_t* page = m_Pages; page != nullptr; page = *reinterpret_cast<uint8_t**>(page)) {
                uint8_t* p = static_cast<uint8_t*>(e);
                if (p >= page + 16 && p < page + 16 + kPageCapacity) {
                    inside = true;
                    break;
                }
            }
            if (!inside) FailValidation(e);
        }
    }

    uint32_t ElementSize() const override { return kElementSize; }

    bool Free(void* element) override {
        *static_cast<void**>(element) = m_FreeList;
        m_FreeList = element;
        ++m_FreeCount;
        --m_Used;
        return true;
    }

    // Hands out one element (a page is added first when none is free), or
    // null when the system has no memory for a new page.
    void* Alloc(bool clear) {
        void* element = m_FreeList;
        if (element != nullptr) {
            m_FreeList = *static_cast<void**>(element);
        } else {
            if (m_Uncarved == nullptr && !AddPage()) return nullptr;
            element = Carve();
        }
        --m_FreeCount;
        ++m_Used;
        if (clear) std::memset(element, 0, kElementSize);
        return element;
    }

    // Gives every page back to the system and empties the pool. Only for a
    // private pool whose elements are all dead (registered pages stay in
    // the manager's page map for the life of the process).
    void ReleasePages() {
        static_assert(!kRegistered, "registered pools keep their pages");
        while (m_Pages != nullptr) {
            uint8_t* next = *reinterpret_cast<uint8_t**>(m_Pages);
            ::operator delete(m_Pages, std::nothrow);
            m_Pages = next;
        }
        Reset();
    }

    // True when p is the start of one of the elements of the page that
    // begins at page (and not a byte inside one, or the page header).
    static bool IsElementOf(const void* page, const void* p) {
        uintptr_t at = reinterpret_cast<uintptr_t>(p);
        uintptr_t first = FirstElement(page);
        return at >= first && (at & (kElementSize - 1)) == 0 && (at - first) / kElementSize < kElementsPerPage;
    }

    uint32_t UsedCount() const { return m_Used; }
    uint32_t FreeCount() const { return m_FreeCount; }
    uint32_t PageCount() const {
        uint32_t n = 0;
        for (uint8_t* page = m_Pages; page != nullptr; page = *reinterpret_cast<uint8_t**>(page)) ++n;
        return n;
    }

private:
    static uintptr_t FirstElement(const void* page) {
        return (reinterpret_cast<uintptr_t>(page) + 16 + kElementSize) & ~uintptr_t(kElementSize - 1);
    }

    // A new page is written only where it must be: its header and the bytes
    // in front of the first element. Its elements count as free from the
    // start but are carved off one at a time, from the top down, as the free
    // list runs dry, each then written as the whole page used to be at once
    // (fill and free-list link). A page is mostly touched for the first time
    // as its elements are handed out, not all at once (a 2 MB page's first
    // touch costs a few milliseconds of page faults).
    bool AddPage() {
        uint8_t* page;
        if constexpr (kRegistered) {
            page = static_cast<uint8_t*>(NewRegisteredPage(kPageBytes, this));
        } else {
            MemoryManager::NotePoolPage(kPageCapacity, kElementSize);
            page = static_cast<uint8_t*>(::operator new(kPageBytes, std::nothrow));
        }
        if (page == nullptr) return false;
        *reinterpret_cast<uint8_t**>(page) = m_Pages;
        *reinterpret_cast<CBucketBase**>(page + 8) = this;
        m_Pages = page;
        m_Lowest = reinterpret_cast<uint8_t*>(FirstElement(page));
        std::memset(page + 16, kFill, static_cast<size_t>(m_Lowest - (page + 16)));
        m_Uncarved = m_Lowest + size_t{kElementSize} * (kElementsPerPage - 1);
        m_FreeCount += kElementsPerPage;
        return true;
    }

    // The highest element not yet handed out of the newest page (there is
    // one). The first one carved also fills the page's bytes above the last
    // element. Each element holds what a page threaded whole would have left
    // in it: the filler, under a link to the element below it (none below
    // the lowest, as a page is only added to an empty free list).
    void* Carve() {
        uint8_t* element = m_Uncarved;
        uint8_t* top = element + kElementSize;
        if (top == m_Lowest + size_t{kElementSize} * kElementsPerPage)
            std::memset(top, kFill, static_cast<size_t>(m_Pages + kPageBytes - top));
        std::memset(element, kFill, kElementSize);
        uint8_t* below = element == m_Lowest ? nullptr : element - kElementSize;
        *reinterpret_cast<void**>(element) = below;
        m_Uncarved = below;
        return element;
    }

    static constexpr int kFill = 'x';

    uint8_t* m_Pages = nullptr;
    void* m_FreeList = nullptr;
    uint8_t* m_Uncarved = nullptr;  // next element to carve off the newest page
    uint8_t* m_Lowest = nullptr;    // the newest page's lowest element
    uint32_t m_Used = 0;
    uint32_t m_FreeCount = 0;
};
