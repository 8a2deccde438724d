#pragma once
// Work on many independent items shared by the calling thread and a few beside it.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

/// Threads that share such work at most, the calling one included.
inline constexpr size_t kWorkThreads = 4;

/// Calls work(i) for every i in [0, count), each i once, on the calling thread and up to
/// kWorkThreads - 1 beside it (no more than the processor has cores, nor than there are items),
/// each taking the next i as it is free. An exception of another thread is raised on the calling
/// one once all are done; where no thread can be made, those there are do it all.
template <class Work>
void OnWorkThreads(size_t count, const Work& work) {
    std::atomic<size_t> next = 0;
    const auto run = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) work(i);
    };
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t beside = std::min({count, cores, kWorkThreads}) - std::min<size_t>(count, 1);
    std::vector<std::exception_ptr> failed(beside);  // of each thread beside
    std::vector<std::jthread> others;
    others.reserve(beside);
    for (size_t t = 0; t < beside; ++t) {
        try {
            others.emplace_back([&run, &failed, t] {
                try {
                    run();
                } catch (...) {
                    failed[t] = std::current_exception();
                }
            });
        } catch (const std::system_error&) {  // no more threads
            break;
        }
    }
    run();
    for (std::jthread& t : others) t.join();
    for (const std::exception_ptr& f : failed)
        if (f) std::rethrow_exception(f);
}
