#pragma once
// Work on many independent items done on the calling thread and one beside it.

#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>

/// Calls work(i) for every i in [0, count), each i once, on the calling thread and one beside
/// it, each taking the next i as it is free. An exception of the other thread is raised on the
/// calling one once both are done; where no thread can be made, the calling one does it all.
template <class Work>
void OnTwoThreads(size_t count, const Work& work) {
    std::atomic<size_t> next = 0;
    const auto run = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) work(i);
    };
    std::exception_ptr failed;  // on the other thread
    std::jthread other;
    if (count > 1) {
        try {
            other = std::jthread([&] {
                try {
                    run();
                } catch (...) {
                    failed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {  // no thread: all on this one
        }
    }
    run();
    if (other.joinable()) other.join();
    if (failed) std::rethrow_exception(failed);
}
