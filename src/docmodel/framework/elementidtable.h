// The ids of a context by element: open addressing with linear probing over one array. A large
// document holds some 300,000 elements; a node-based hash made one allocation per element, which
// scattered small blocks over the heap, and took two cache misses per lookup where this takes one.
// Removing a Delete's elements from the context was a fifth of the step.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace com { namespace vorlen { namespace serialize {

class DocumentElement;

class ElementIdTable {
public:
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Lets go of the array too.
    void clear()
    {
        std::vector<Entry>().swap(m_slots);
        m_size = 0;
        m_shift = 64;
    }
    void swap(ElementIdTable &other)
    {
        m_slots.swap(other.m_slots);
        std::swap(m_size, other.m_size);
        std::swap(m_shift, other.m_shift);
    }
    // Room for `count` elements without growing.
    void reserve(int count)
    {
        std::size_t wanted = 8;
        while (wanted * 5 / 8 < std::size_t(count))
            wanted *= 2;
        if (wanted > m_slots.size())
            rehash(wanted);
    }
    bool contains(const DocumentElement *e) const { return find(e) != nullptr; }
    // Starts loading the slot where e's lookup begins: a caller about to look up many elements
    // (an element's thirty properties) has their cache misses overlap instead of following one
    // another.
    void prefetch(const DocumentElement *e) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[home(e)]);
    }
    // The id held for e, null when e is not held.
    const int *find(const DocumentElement *e) const
    {
        if (m_slots.empty() || !e)
            return nullptr;
        for (std::size_t i = home(e);; i = next(i)) {
            const Entry &s = m_slots[i];
            if (s.key == e)
                return &s.value;
            if (!s.key)
                return nullptr;
        }
    }
    int *find(const DocumentElement *e) { return const_cast<int *>(static_cast<const ElementIdTable *>(this)->find(e)); }
    // The id slot of e, made holding 0 when e was not held (`made` then true).
    int &slot(DocumentElement *e, bool *made)
    {
        if (std::size_t(m_size + 1) > m_slots.size() * 5 / 8)
            rehash(m_slots.empty() ? 8 : m_slots.size() * 2);
        std::size_t i = home(e);
        for (; m_slots[i].key; i = next(i)) {
            if (m_slots[i].key == e) {
                *made = false;
                return m_slots[i].value;
            }
        }
        m_slots[i] = {e, 0};
        ++m_size;
        *made = true;
        return m_slots[i].value;
    }
    // False when e was not held.
    bool erase(const DocumentElement *e)
    {
        if (m_slots.empty() || !e)
            return false;
        std::size_t i = home(e);
        for (; m_slots[i].key != e; i = next(i)) {
            if (!m_slots[i].key)
                return false;
        }
        // backward shift: each later entry of the run whose home is not between the hole and it
        // moves into the hole, so that no lookup stops early at an empty slot
        for (std::size_t j = next(i);; j = next(j)) {
            const Entry &s = m_slots[j];
            if (!s.key)
                break;
            const std::size_t h = home(s.key);
            const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (stays)
                continue;
            m_slots[i] = s;
            i = j;
        }
        m_slots[i] = Entry();
        --m_size;
        return true;
    }
    template <class F> void forEach(F f) const
    {
        for (const Entry &s : m_slots) {
            if (s.key)
                f(s.key, s.value);
        }
    }

private:
    struct Entry {
        DocumentElement *key = nullptr;
        int value = 0;
    };
    std::vector<Entry> m_slots;
    int m_size = 0;
    // 64 - log2 of the slot count: the top bits of the mixed address choose the slot
    int m_shift = 64;

    std::size_t home(const DocumentElement *e) const
    {
        return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(e)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (m_slots.size() - 1); }
    void rehash(std::size_t count)
    {
        std::vector<Entry> old;
        old.swap(m_slots);
        m_slots.assign(count, Entry());
        int shift = 64;
        for (std::size_t c = count; c > 1; c >>= 1)
            --shift;
        m_shift = shift;
        for (const Entry &s : old) {
            if (!s.key)
                continue;
            std::size_t i = home(s.key);
            while (m_slots[i].key)
                i = next(i);
            m_slots[i] = s;
        }
    }
};

}}} // namespace com::vorlen::serialize
