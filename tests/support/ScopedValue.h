#pragma once
// Sets a program-wide value (settings, ranges, the graph configuration, the application's loop)
// for one scope and puts the previous one back when the scope ends, also when a failed
// assertion returns from the test early: no test leaves a fake or a changed value behind for the
// tests after it.

#include <type_traits>
#include <utility>

#include "platform/EventLoop.h"

template <class T>
class ScopedValue {
public:
    /// Keeps the value to put back; the test changes it as it likes.
    explicit ScopedValue(T& target) : target_(target), saved_(target) {}
    /// Keeps the value to put back and sets another.
    ScopedValue(T& target, std::type_identity_t<T> value) : ScopedValue(target) {
        target_ = std::move(value);
    }
    ~ScopedValue() { target_ = std::move(saved_); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& target_;
    T saved_;
};

/// The application's loop for one scope (the loop is installed through SetAppLoop).
class ScopedAppLoop {
public:
    explicit ScopedAppLoop(EventLoop& loop) : previous_(&AppLoop()) { SetAppLoop(&loop); }
    /// A previous loop that has gone meanwhile is not put back: the built-in one is.
    ~ScopedAppLoop() { SetAppLoop(EventLoop::Alive(previous_) ? previous_ : nullptr); }
    ScopedAppLoop(const ScopedAppLoop&) = delete;
    ScopedAppLoop& operator=(const ScopedAppLoop&) = delete;

private:
    EventLoop* previous_;
};
