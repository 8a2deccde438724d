#pragma once
// The growable array types shared by the whole system. A sampled signal is a MasReal of values
// beside a MasReal of times in seconds.

#include <cstdint>
#include <string>
#include <vector>

struct TCoord {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TCoord&, const TCoord&) = default;
};

struct TComplex {
    double Re = 0;
    double Im = 0;
    friend bool operator==(const TComplex&, const TComplex&) = default;
};

/// Magnitude and angle (degrees unless a routine says radians).
struct TComplexPolar {
    double Magnitude = 0;
    double Angle = 0;
    friend bool operator==(const TComplexPolar&, const TComplexPolar&) = default;
};

using MasReal = std::vector<double>;
using MatrReal = std::vector<MasReal>;
using MasStr = std::vector<std::string>;
using MasInt = std::vector<int32_t>;
using MasByte = std::vector<uint8_t>;
using MasWord = std::vector<uint16_t>;
using MasChar = std::vector<char>;
using MasBool = std::vector<bool>;
using TMasCoord = std::vector<TCoord>;
using MasComplex = std::vector<TComplex>;
