#pragma once
// A fault recorder's record of one feeder as an ASCII COMTRADE file: Ua, Ub, Uc of 100 kV and
// Ia, Ib, Ic of 600 A (50 Hz, values in V and A), at any sampling rate and length, with its
// channel file putting the voltages into window 1 and the currents into window 2.

#include <cmath>
#include <fstream>
#include <string>

#include "graphlib/config/ConfigGraph.h"

/// Writes base.cfg, base.dat and the channel file; `rate` in Hz, `duration` in seconds.
inline void WriteFeederRecord(const std::string& base, double rate, double duration) {
    constexpr double kPi = 3.14159265358979323846;
    const int n = static_cast<int>(std::lround(rate * duration)) + 1;
    std::ofstream cfg(base + ".cfg", std::ios::binary);
    cfg << "Substation East,Recorder 4,1999\r\n6,6A,0D\r\n";
    const char* names[] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    for (int c = 0; c < 6; ++c)
        cfg << c + 1 << "," << names[c] << ",,," << (c < 3 ? "V" : "A")
            << ",0.01,0,0,-99999999,99999999,1,1,P\r\n";
    cfg << "50\r\n1\r\n"
        << rate << "," << n << "\r\n01/02/2021,10:00:00.000000\r\n"
        << "01/02/2021,10:00:00.000000\r\nASCII\r\n1\r\n";
    std::ofstream dat(base + ".dat", std::ios::binary);
    for (int i = 0; i < n; ++i) {
        const double t = i / rate, w = 2 * kPi * 50 * t;
        dat << i + 1 << "," << std::lround(t * 1e6);
        for (int c = 0; c < 6; ++c) {
            const double amplitude = (c < 3 ? 100e3 : 600) * std::sqrt(2.0);
            dat << "," << std::lround(amplitude * std::sin(w - (c % 3) * 2 * kPi / 3) / 0.01);
        }
        dat << "\r\n";
    }
    cfg.close();
    TConfigChanels channels;
    for (int c = 0; c < 6; ++c) channels.push_back({true, c < 3 ? 1 : 2, 1.0, 0});
    SaveConfigChanels(base + ".cfg", channels);
}
