#pragma once
// Arrays given back by objects that closed, kept for the next ones that need room of the same
// size: on these machines every 4 kB page the system gives anew costs tens of microseconds at its
// first write, so the point arrays of a display are written again in memory the last display
// had, not asked for (and cleared by the system) page by page at every open. At most kKeptBytes
// of each element type are kept; an array too small to be worth keeping is let go.

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

template <class T>
class TKeptArrays {
public:
    static constexpr size_t kKeptBytes = size_t{32} << 20;
    static constexpr size_t kLeastBytes = size_t{16} << 10;

    /// An empty array with room for at least n elements: the kept one of least room that has
    /// enough, else a new one.
    static std::vector<T> Take(size_t n) {
        std::vector<T> a;
        {
            TKeptArrays& k = Instance();
            const std::lock_guard lock(k.m_);
            auto best = k.arrays_.end();
            for (auto it = k.arrays_.begin(); it != k.arrays_.end(); ++it)
                if (it->capacity() >= n &&
                    (best == k.arrays_.end() || it->capacity() < best->capacity()))
                    best = it;
            if (best != k.arrays_.end()) {
                a = std::move(*best);
                k.arrays_.erase(best);
                k.bytes_ -= a.capacity() * sizeof(T);
            }
        }
        a.clear();
        a.reserve(n);
        return a;
    }

    /// Keeps the room of `a` where there is room for it (a is left empty either way).
    static void Give(std::vector<T>&& a) {
        std::vector<T> taken = std::move(a);
        a.clear();
        const size_t bytes = taken.capacity() * sizeof(T);
        if (bytes < kLeastBytes) return;
        TKeptArrays& k = Instance();
        const std::lock_guard lock(k.m_);
        if (k.bytes_ + bytes > kKeptBytes) return;
        k.bytes_ += bytes;
        k.arrays_.push_back(std::move(taken));
    }

    /// Room for at least n elements in `a`, whose elements stay: from a kept array where `a`
    /// has less, its own room given back.
    static void Reserve(std::vector<T>& a, size_t n) {
        if (a.capacity() >= n) return;
        std::vector<T> room = Take(n);
        room.insert(room.end(), a.begin(), a.end());
        a.swap(room);
        Give(std::move(room));
    }

private:
    // Never destroyed: objects destroyed at the program's end give their arrays back too.
    static TKeptArrays& Instance() {
        static TKeptArrays* const k = new TKeptArrays;
        return *k;
    }
    std::mutex m_;
    std::vector<std::vector<T>> arrays_;
    size_t bytes_ = 0;
};
