#pragma once
// A distance protection wired to the emulated test set: every millisecond of the test set's own
// time it reads the fundamental phasors of the test set's outputs, selects the faulted loop
// from the currents, measures the loop impedance and closes its trip contact (a binary input)
// when the impedance has stayed inside a zone of that loop for the zone's time.
//
// Loop selection: the phases whose current exceeds MinCurrent are faulted; with a residual
// current |Ia + Ib + Ic| above EarthCurrent (and one faulted phase) the fault is to earth.
// Phase-to-earth loops measure U / (I + k IN) with the earth factor kL (or, with the RE/RL and
// XE/XL factors, R and X solved from U = R (I + RE/RL IN) + j X (I + XE/XL IN)); phase-to-phase
// loops (U1 - U2) / (I1 - I2); a three-phase fault the A-B loop. Zones are polygons or circles
// in ohms (R, X) and see the loops of their set. Each zone times on its own and resets as soon
// as the impedance leaves it; the contact opens when no zone is operated.
//
// Current transformers: a relay whose current transformers point towards the busbars
// (CTToBusbars) turns the currents it receives by 180° before it measures; a test object set
// "К шинам" gets them turned by the test system.

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "tests/emulators/testset/TestSetEmulator.h"

namespace testset {

/// The loops of a zone, as a zone set names them.
enum class DzLoops { Earth, Phase, All };

/// The fault types the relay recognises (as the distance test numbers them): 0 A-B-C, 1 A-B,
/// 2 B-C, 3 C-A, 4 A-N, 5 B-N, 6 C-N; -1 none.
int DzFaultType(const std::array<std::complex<double>, 6>& phasors, double minCurrent,
                double earthCurrent);

/// The loop impedance of a fault type from the six phasors (Ua, Ub, Uc, Ia, Ib, Ic): with the
/// earth factor kL, or with rerl the ratios RE/RL and XE/XL; 0 when the loop carries no current.
std::complex<double> DzLoopImpedance(const std::array<std::complex<double>, 6>& phasors,
                                     int faultType, std::complex<double> kl, bool rerl, double reRl,
                                     double xeXl);

struct DzZone {
    std::string Name;
    DzLoops Loops = DzLoops::All;
    /// A polygon (vertices in order) when it has at least three vertices, else the circle.
    std::vector<std::complex<double>> Polygon;
    std::complex<double> Centre;
    double Radius = 0;
    double Time = 0;  // [s]

    bool Contains(std::complex<double> z) const;
    bool Sees(int faultType) const;
};

class DistanceRelay {
public:
    explicit DistanceRelay(Emulator& emulator);
    ~DistanceRelay();
    DistanceRelay(const DistanceRelay&) = delete;
    DistanceRelay& operator=(const DistanceRelay&) = delete;

    int Input = 0;              // binary input 0..7
    double MinCurrent = 0.1;    // [A] a phase above it is faulted
    double EarthCurrent = 0.1;  // [A] a residual current above it makes the fault an earth fault
    std::complex<double> KL;    // earth factor of the line
    bool RERLModel = false;     // the RE/RL and XE/XL factors instead of kL
    double RERL = 0, XEXL = 0;
    bool CTToBusbars = false;  // the received currents turned back by 180°
    std::vector<DzZone> Zones;

    bool Closed() const { return closed_; }
    /// One closing of the contact: the zone that closed it and when [s from the start of the
    /// output].
    struct Operation {
        int Zone = -1;
        double Time = -1;
    };
    /// The closings during the output that runs now, or that ran last.
    const std::vector<Operation>& Operations() const { return operations_; }
    /// The first of them: its zone (-1 none) and time (-1 none).
    int OperatedZone() const { return operations_.empty() ? -1 : operations_.front().Zone; }
    double OperateTime() const { return operations_.empty() ? -1 : operations_.front().Time; }
    /// The fault type and the loop impedance the relay measures now.
    int FaultType() const;
    std::complex<double> LoopImpedance(int faultType) const;

private:
    void Step();
    /// The phasors the relay measures: the test set's, the currents turned with CTToBusbars.
    std::array<std::complex<double>, 6> Measured() const;

    Emulator& emulator_;
    int model_ = 0;
    std::vector<double> elapsed_;  // per zone: seconds the impedance has stayed inside
    int64_t lastMs_ = -1;
    int64_t runStartMs_ = -1;
    bool closed_ = false;
    std::vector<Operation> operations_;
};

}  // namespace testset
