#pragma once
// The slowest speed the AC and DC ramps run at.

/// V/s, A/s, degrees/s or Hz/s: slower (or unreadable) speeds read from a file are raised to it.
inline constexpr double kMinRampSpeed = 0.01;
