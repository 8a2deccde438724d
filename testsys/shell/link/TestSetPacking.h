#pragma once
// Packing of output values for the test set: the 12-byte sample of the six outputs and the AC
// and DC output blocks.
//
// Sample (12 bytes): Ua, Ub, Uc, Ia, Ib, Ic, each a signed 16-bit little-endian code
//     code = round(value * KD * DacFactorUPeak)   (voltages; currents with DacFactorIPeak)
//   limited to -32767..32767, so that plus or minus the maximum effective value times sqrt(2)
//   is full scale. A frame of six codes -1 (12 bytes FF) would look like the end marker of a
//   download; it is sent with Ua 0 instead (one code step, 3.8 mV).
//
// AC output block (49 bytes): flags (bit 0: a change of the running output, bit 1: a frequency
//   per output), then per output Ua .. Ic
//     magnitude  u16  round(effective value * K * DacFactorU)    (currents DacFactorI), <= 65535
//     angle      i16  hundredths of a degree in -18000..18000
//     frequency  u32  thousandths of a hertz, round(f * KF * 1000)
//   A first output carries absolute angles (plus the angle correction KFi). A change of the
//   running output carries, per output, the step of its phase: the new angle minus the angle
//   that output runs at, which the caller passes by reference and the packer then updates; the
//   test set turns the running phase by that step and keeps it continuous otherwise.
//
// DC output block (13 bytes): flags (bit 0: change of the running output), then one sample.
//
// The coefficients K, KFi, KF, KD come from the calibration; the factors from the range table.
//
// Current transformers towards the busbars (the link's CTDirection 1): the three currents go
// out turned by 180°, a sample's currents negated and a block's absolute current angles plus
// 180°; a phase step stays as it is. Decoding with the same scaling turns them back, so that
// what the link records of its outputs is what the regimes set.

#include <array>
#include <cstdint>

#include "platform/ByteStream.h"

/// Everything that turns volts, amperes, degrees and hertz into codes.
struct TOutputScaling {
    double DacFactorU = 65536.0 / 125;                            ///< codes per V (effective)
    double DacFactorI = 65536.0 / 25;                             ///< codes per A (effective)
    double DacFactorUPeak = 32767.0 / (125 * 1.414213562373095);  ///< codes per V (instantaneous)
    double DacFactorIPeak = 32767.0 / (25 * 1.414213562373095);   ///< codes per A (instantaneous)
    std::array<double, 6> K{1, 1, 1, 1, 1, 1};   ///< AC magnitude coefficients Ua..Ic
    std::array<double, 6> KFi{};                 ///< AC angle corrections Ua..Ic, degrees
    double KF = 1;                               ///< frequency coefficient
    std::array<double, 6> KD{1, 1, 1, 1, 1, 1};  ///< sample (DC and waveform) coefficients Ua..Ic
    bool TurnCurrents = false;                   ///< the currents go out turned by 180°
};

/// The scaling of the program: the DAC factors of the range table and the coefficients of the
/// calibration record as they are now (the calibration window changes them while an output
/// runs); the currents turned while the link's current transformers point towards the
/// busbars.
TOutputScaling CurrentOutputScaling();

constexpr size_t ACOutputBlockSize = 49;
constexpr size_t DCOutputBlockSize = 13;
constexpr uint8_t OutputFlagLive = 0x01;
constexpr uint8_t OutputFlagPerPhaseFrequency = 0x02;

/// Magnitudes (effective values, V and A), angles (degrees) and frequencies (Hz) of the six
/// outputs Ua, Ub, Uc, Ia, Ib, Ic.
struct TOutputPhasors {
    std::array<double, 6> Magnitude{};
    std::array<double, 6> Angle{};
    std::array<double, 6> Frequency{};
};

/// Writes one sample of the six outputs (V and A, already negated by the caller) at `pos` and
/// advances it by 12; the data grows when it is too short.
void PackSample(Bytes& data, int& pos, double ua, double ub, double uc, double ia, double ib,
                double ic);
void PackSample(const TOutputScaling& s, Bytes& data, int& pos, double ua, double ub, double uc,
                double ia, double ib, double ic);

/// The six values of a packed sample, V and A.
std::array<double, 6> UnpackSample(const TOutputScaling& s, const uint8_t* sample);

/// Fills `data` with the AC output block. `code` 1 marks a change of the running output.
/// `runningAngles` (each may be null) hold the angle each output runs at; they are set to the
/// new angles.
void PackVectorOutput(const TOutputScaling& s, bool perPhaseFrequency, uint8_t code,
                      const TOutputPhasors& phasors, const std::array<double*, 6>& runningAngles,
                      Bytes& data);
/// The same with the argument order of the regime and window code: the running angle of Ua,
/// six magnitudes, six angles, six frequencies, the running angles of Ub .. Ic, the data.
void PackVectorOutput(bool perPhaseFrequency, uint8_t code, double& extA, double ampA, double ampB,
                      double ampC, double ampD, double ampE, double ampF, double angleA,
                      double angleB, double angleC, double angleD, double angleE, double angleF,
                      double freqA, double freqB, double freqC, double freqD, double freqE,
                      double freqF, double& extB, double& extC, double& extD, double& extE,
                      double& extF, Bytes& data);

/// A decoded AC output block: live flag, per-output frequency flag, and the phasors as sent
/// (for a live block the angles are the phase steps).
struct TACOutputBlock {
    bool Live = false;
    bool PerPhaseFrequency = false;
    TOutputPhasors Phasors;
};
/// Decodes a 49-byte block; the coefficients of `s` are taken out again.
TACOutputBlock DecodeACOutputBlock(const TOutputScaling& s, const uint8_t* block);

/// The DC output block: flags, then the 12-byte sample.
Bytes DCOutputBlock(const Bytes& sample, bool live);

/// The outputs (bit k = Ua..Ic) that a download stream puts on when it plays: those with a
/// value other than zero in a sample of a waveform (05, 06), in a composite's steady AC
/// (magnitude), DC or waveform steps (07). All six for a composite whose records do not decode.
uint8_t StreamOutputs(uint8_t command, const Bytes& stream);
