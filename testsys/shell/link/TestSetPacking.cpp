/*
 * Turns volts, amperes, degrees and hertz into the test set's integer codes and back. Packing and
 * decoding have to use the same TOutputScaling to give the values back; the overloads without one
 * take the current globals. Values beyond a code's range are limited, not wrapped.
 * PackVectorOutput links one call to the next through the caller's running angles, while
 * StreamOutputs reads a finished stream to tell which outputs it puts on.
 */
#include "testsys/shell/link/TestSetPacking.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/NumericUtils.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/settings/Settings.h"

namespace {

int16_t SampleCode(double value, double factor) {
    const double x = value * factor;
    // NaN would fail both limit tests below and reach lround, so it is caught first.
    if (!(x == x)) return 0;  // NaN
    if (x >= 32767.0) return 32767;
    if (x <= -32767.0) return -32767;
    return static_cast<int16_t>(std::lround(x));
}

// With the default 524.288 codes per volt, 100 V gives 52429, and 125 V gives 65536, limited to
// 65535.
uint16_t MagnitudeCode(double value, double factor) {
    const double x = value * factor;
    if (!(x > 0)) return 0;  // negative or NaN
    if (x >= 65535.0) return 65535;
    return static_cast<uint16_t>(std::lround(x));
}

uint32_t FrequencyCode(double hertz) {
    const double x = hertz * 1000.0;
    if (!(x > 0)) return 0;
    if (x >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(std::llround(x));
}

int16_t AngleCode(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    // Normalising first keeps the code within 16 bits: 400° would be 40000, but as 40° it is 4000.
    return static_cast<int16_t>(std::lround(NormalizeAngle180(degrees) * 100.0));
}

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t* p) {
    // Widened before the shift, so a high top byte does not run into the sign bit of an int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool IsVoltage(int k) {
    return k < 3;
}

/// The sign of an output's sample and the turn of its absolute angle.
double SampleSign(const TOutputScaling& s, int k) {
    // Negating a sample and adding 180° to an absolute angle (AngleTurn) are the same reversal in
    // two forms.
    return s.TurnCurrents && !IsVoltage(k) ? -1.0 : 1.0;
}

double AngleTurn(const TOutputScaling& s, int k) {
    return s.TurnCurrents && !IsVoltage(k) ? 180.0 : 0.0;
}

}  // namespace

// The result is a copy, so a scaling that is kept misses later calibration changes.
TOutputScaling CurrentOutputScaling() {
    TOutputScaling s;
    s.DacFactorU = DacFactors.DacFactorU;
    s.DacFactorI = DacFactors.DacFactorI;
    s.DacFactorUPeak = DacFactors.DacFactorUPeak;
    s.DacFactorIPeak = DacFactors.DacFactorIPeak;
    const TCalibration& c = Calibration;
    s.K = {c.KUa, c.KUb, c.KUc, c.KIa, c.KIb, c.KIc};
    s.KFi = {c.KFiUa, c.KFiUb, c.KFiUc, c.KFiIa, c.KFiIb, c.KFiIc};
    s.KF = c.KF;
    s.KD = {c.KDUa, c.KDUb, c.KDUc, c.KDIa, c.KDIb, c.KDIc};
    // Without a data module the currents are not turned.
    s.TurnCurrents = DataModuleCom && DataModuleCom->CTDirection == 1;
    return s;
}

void PackSample(Bytes& data, int& pos, double ua, double ub, double uc, double ia, double ib,
                double ic) {
    PackSample(CurrentOutputScaling(), data, pos, ua, ub, uc, ia, ib, ic);
}

void PackSample(const TOutputScaling& s, Bytes& data, int& pos, double ua, double ub, double uc,
                double ia, double ib, double ic) {
    if (pos < 0) pos = 0;
    const size_t at = static_cast<size_t>(pos);
    // The data grows but is not cut, so a sample in the middle of a stream can be overwritten.
    if (data.size() < at + 12) data.resize(at + 12);
    const double v[6] = {ua, ub, uc, ia, ib, ic};
    int16_t codes[6];
    bool allMinusOne = true;
    for (int k = 0; k < 6; ++k) {
        codes[k] = SampleCode(SampleSign(s, k) * v[k] * s.KD[k],
                              IsVoltage(k) ? s.DacFactorUPeak : s.DacFactorIPeak);
        allMinusOne = allMinusOne && codes[k] == -1;
    }
    // Between two zero samples, six codes of -1 would equal WaveformEndSequence and end the
    // waveform early.
    if (allMinusOne) codes[0] = 0;  // twelve FF bytes are reserved for the end marker
    for (int k = 0; k < 6; ++k) PutU16(&data[at + 2 * k], static_cast<uint16_t>(codes[k]));
    pos += 12;
}

std::array<double, 6> UnpackSample(const TOutputScaling& s, const uint8_t* sample) {
    std::array<double, 6> v{};
    for (int k = 0; k < 6; ++k) {
        const double factor =
            SampleSign(s, k) * (IsVoltage(k) ? s.DacFactorUPeak : s.DacFactorIPeak) * s.KD[k];
        const auto code = static_cast<int16_t>(GetU16(sample + 2 * k));
        // A zero coefficient cannot be divided out, so the value reads as 0.
        v[k] = factor != 0 ? code / factor : 0.0;
    }
    return v;
}

void PackVectorOutput(const TOutputScaling& s, bool perPhaseFrequency, uint8_t code,
                      const TOutputPhasors& phasors, const std::array<double*, 6>& runningAngles,
                      Bytes& data) {
    const bool live = code != 0;
    data.assign(ACOutputBlockSize, 0);
    data[0] = static_cast<uint8_t>((live ? OutputFlagLive : 0) |
                                   (perPhaseFrequency ? OutputFlagPerPhaseFrequency : 0));
    for (int k = 0; k < 6; ++k) {
        uint8_t* p = &data[1 + 8 * k];
        const double factor = IsVoltage(k) ? s.DacFactorU : s.DacFactorI;
        PutU16(p, MagnitudeCode(phasors.Magnitude[k] * s.K[k], factor));
        const double running = runningAngles[k] ? *runningAngles[k] : 0.0;
        // The correction and the turn would apply to both the old and the new angle, so they drop
        // out of a step. From 170° to -170° the difference is -340°, which AngleCode normalises to
        // 20°, code 2000. A null running angle counts as 0°.
        const double angle =
            live ? phasors.Angle[k] - running : phasors.Angle[k] + AngleTurn(s, k) + s.KFi[k];
        PutU16(p + 2, static_cast<uint16_t>(AngleCode(angle)));
        // With a common frequency the other outputs repeat that of Ua.
        const double f = perPhaseFrequency ? phasors.Frequency[k] : phasors.Frequency[0];
        PutU32(p + 4, FrequencyCode(f * s.KF));
        // Stored after the step is formed, and for a first output too, so that the next change has
        // its base. The angle is kept without correction or turn.
        if (runningAngles[k]) *runningAngles[k] = phasors.Angle[k];
    }
}

void PackVectorOutput(bool perPhaseFrequency, uint8_t code, double& extA, double ampA, double ampB,
                      double ampC, double ampD, double ampE, double ampF, double angleA,
                      double angleB, double angleC, double angleD, double angleE, double angleF,
                      double freqA, double freqB, double freqC, double freqD, double freqE,
                      double freqF, double& extB, double& extC, double& extD, double& extE,
                      double& extF, Bytes& data) {
    TOutputPhasors p;
    p.Magnitude = {ampA, ampB, ampC, ampD, ampE, ampF};
    p.Angle = {angleA, angleB, angleC, angleD, angleE, angleF};
    p.Frequency = {freqA, freqB, freqC, freqD, freqE, freqF};
    PackVectorOutput(CurrentOutputScaling(), perPhaseFrequency, code, p,
                     {&extA, &extB, &extC, &extD, &extE, &extF}, data);
}

// There is no length to check here, so the caller must have 49 bytes at `block`.
TACOutputBlock DecodeACOutputBlock(const TOutputScaling& s, const uint8_t* block) {
    TACOutputBlock b;
    b.Live = (block[0] & OutputFlagLive) != 0;
    b.PerPhaseFrequency = (block[0] & OutputFlagPerPhaseFrequency) != 0;
    for (int k = 0; k < 6; ++k) {
        const uint8_t* p = block + 1 + 8 * k;
        const double factor = (IsVoltage(k) ? s.DacFactorU : s.DacFactorI) * s.K[k];
        b.Phasors.Magnitude[k] = factor != 0 ? GetU16(p) / factor : 0.0;
        const double angle = static_cast<int16_t>(GetU16(p + 2)) / 100.0;
        // A turned current at 10° with KFi 0.5° goes out as 190.5°, that is -169.5°. Taking off
        // 0.5° and 180° gives -350°, normalised to 10° again.
        b.Phasors.Angle[k] = b.Live ? angle : NormalizeAngle180(angle - s.KFi[k] - AngleTurn(s, k));
        b.Phasors.Frequency[k] = s.KF != 0 ? GetU32(p + 4) / 1000.0 / s.KF : 0.0;
    }
    return b;
}

Bytes DCOutputBlock(const Bytes& sample, bool live) {
    Bytes out(DCOutputBlockSize, 0);
    out[0] = live ? OutputFlagLive : 0;
    // A short sample leaves zeros and a longer one is cut, so the block stays 13 bytes.
    for (size_t k = 0; k < 12 && k < sample.size(); ++k) out[1 + k] = sample[k];
    return out;
}

namespace {

/// The outputs with a code other than zero in a 12-byte sample.
uint8_t SampleOutputs(const uint8_t* sample) {
    uint8_t on = 0;
    for (int k = 0; k < 6; ++k)
        if (sample[2 * k] != 0 || sample[2 * k + 1] != 0) on |= static_cast<uint8_t>(1u << k);
    return on;
}

/// The outputs of the samples from `pos` up to the waveform end sequence (or the stream's end);
/// `pos` is left behind the end sequence, at the stream's size when there is none.
uint8_t WaveformOutputs(const Bytes& stream, size_t& pos) {
    const auto& end = WaveformEndSequence();
    uint8_t on = 0;
    for (; pos + SampleSize <= stream.size(); pos += SampleSize) {
        // The end is tested before the sample is counted, since its FF bytes would mark all six
        // outputs as on. The search moves in whole samples, so the end sequence must lie on a
        // sample boundary.
        if (pos + end.size() <= stream.size() &&
            std::equal(end.begin(), end.end(), stream.begin() + static_cast<long>(pos))) {
            pos += end.size();
            return on;
        }
        on |= SampleOutputs(stream.data() + pos);
    }
    pos = stream.size();
    return on;
}

}  // namespace

// `stream` excludes the command byte and the closing A5 of a composite; an A5 left in would be an
// unknown record and give all six outputs. An empty stream gives 0.
uint8_t StreamOutputs(uint8_t command, const Bytes& stream) {
    constexpr uint8_t kAll = 0x3F;
    size_t pos = 0;
    if (command != CmdCompositeRegime) return WaveformOutputs(stream, pos);
    // Records: 55 AC block, T, dT, contact mask; 5A sample, T, dT, contact mask; AA samples,
    // the end sequence, a contact mask u16 and the trailer.
    uint8_t on = 0;
    while (pos < stream.size()) {
        const uint8_t kind = stream[pos++];
        if (kind == 0x55) {
            if (pos + ACOutputBlockSize + 12 > stream.size()) return kAll;
            for (int k = 0; k < 6; ++k) {
                // Past the flags byte each output takes 8 bytes, the magnitude first. An angle or
                // frequency alone does not put an output on.
                const size_t at = pos + 1 + 8 * static_cast<size_t>(k);
                if (stream[at] != 0 || stream[at + 1] != 0) on |= static_cast<uint8_t>(1u << k);
            }
            pos += ACOutputBlockSize + 12;
        } else if (kind == 0x5A) {
            if (pos + SampleSize + 12 > stream.size()) return kAll;
            on |= SampleOutputs(stream.data() + pos);
            pos += SampleSize + 12;
        } else if (kind == 0xAA) {
            on |= WaveformOutputs(stream, pos);
            // Steps over the contact mask and the trailer, 38 bytes. When the end sequence was
            // missing, `pos` is already the stream's size, so this takes it past the end and the
            // result is all six outputs.
            pos += 2 + CompositeWaveTrailer().size();
            if (pos > stream.size()) return kAll;
        } else {
            return kAll;
        }
    }
    return on;
}
