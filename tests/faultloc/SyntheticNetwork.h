#pragma once
// Fault records made from known network solutions, for checking the fault-location methods.
//
// A three-phase network of line sections (series impedances from their positive- and
// zero-sequence values, mutually coupled phases) and sources (an EMF behind an impedance) is
// solved by nodal analysis in phase quantities, once before the fault and once with the fault
// connected (resistance to earth or between phases). The recorders at the line ends see the
// bus voltages and the currents from their bus into the line; their records hold the steady
// pre-fault waveforms up to the fault instant and the steady fault waveforms after it.

#include <array>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

#include "faultloc/CfgSystem.h"
#include "faultloc/DataKZ.h"

namespace synth {

using C = std::complex<double>;
using Phases = std::array<C, 3>;

inline const C kA = std::polar(1.0, 2 * M_PI / 3);

/// A line section: per-km sequence impedances and a length.
struct Section {
    double r1, x1, r0, x0;  // [ohm/km]
    double km;
};

/// An EMF (phase A, peak, cosine-referenced) behind sequence impedances.
struct Source {
    C E;
    C Z1;
    C Z0;
};

/// Phase A, B, C of a positive-sequence set with phase A = a.
inline Phases Positive(C a) {
    return {a, a * kA * kA, a * kA};
}

/// The 3×3 admittance of coupled phases from sequence impedances.
inline std::array<C, 2> SelfMutual(C z1, C z0) {
    const C y1 = 1.0 / z1, y0 = 1.0 / z0;
    return {(y0 + 2.0 * y1) / 3.0, (y0 - y1) / 3.0};
}

class Network {
public:
    struct Solution {
        std::vector<Phases> V;  // per node
    };

    int LastElement() const { return static_cast<int>(elements_.size()) - 1; }

    int AddNode() {
        nodes_++;
        return nodes_ - 1;
    }

    /// A coupled three-phase series impedance between nodes a and b; returns its index.
    int AddSeries(int a, int b, C z1, C z0) {
        elements_.push_back({a, b, z1, z0});
        const auto [ys, ym] = SelfMutual(z1, z0);
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) {
                const C y = p == q ? ys : ym;
                branches_.push_back({3 * a + p, 3 * a + q, y});
                branches_.push_back({3 * b + p, 3 * b + q, y});
                branches_.push_back({3 * a + p, 3 * b + q, -y});
                branches_.push_back({3 * b + p, 3 * a + q, -y});
            }
        return static_cast<int>(elements_.size()) - 1;
    }

    /// The phase currents through series element `index` from its node a to its node b.
    Phases ElementCurrent(const Solution& sol, int index) const {
        const Element& e = elements_[static_cast<size_t>(index)];
        const auto [ys, ym] = SelfMutual(e.z1, e.z0);
        Phases i{};
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
                i[p] += (p == q ? ys : ym) * (sol.V[e.a][q] - sol.V[e.b][q]);
        return i;
    }

    /// A chain of sections from node `from` to node `to`; a fault point at `faultKm` (measured
    /// from `from`) gets its own node, which is returned (-1 without one). `first` is the
    /// element next to `from`, whose current is what a recorder at `from` measures.
    int AddLine(int from, const std::vector<Section>& sections, int to, double faultKm,
                int& first) {
        int node = from, faultNode = -1;
        first = static_cast<int>(elements_.size());
        double done = 0;
        for (size_t i = 0; i < sections.size(); ++i) {
            const Section& s = sections[i];
            const int next = i + 1 == sections.size() ? to : AddNode();
            if (faultKm >= done && faultKm <= done + s.km && faultNode < 0) {
                const double part = faultKm - done;
                faultNode = AddNode();
                AddPiece(node, faultNode, s, part);
                AddPiece(faultNode, next, s, s.km - part);
            } else {
                AddPiece(node, next, s, s.km);
            }
            done += s.km;
            node = next;
        }
        return faultNode;
    }

    /// A source at a node; returns its index.
    int AddSource(int node, const Source& s) {
        sources_.push_back({node, s});
        return static_cast<int>(sources_.size()) - 1;
    }

    /// The fault: type 0..9 as the fault-location codes, resistance from each faulted phase
    /// to earth (earth faults, three-phase) or between the two phases.
    void SetFault(int node, int type, double rf) {
        faultNode_ = node;
        faultType_ = type;
        faultR_ = std::max(rf, 1e-4);
    }

    Solution Solve(bool withFault) const {
        const int n = 3 * nodes_;
        std::vector<std::vector<C>> Y(n, std::vector<C>(n + 1, 0.0));
        for (const auto& b : branches_) Y[b.i][b.j] += b.y;
        for (const auto& src : sources_) {
            const auto [ys, ym] = SelfMutual(src.s.Z1, src.s.Z0);
            const Phases e = Positive(src.s.E);
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q) {
                    const C y = p == q ? ys : ym;
                    Y[3 * src.node + p][3 * src.node + q] += y;
                    Y[3 * src.node + p][n] += y * e[q];
                }
        }
        if (withFault && faultNode_ >= 0) StampFault(Y);
        Solution sol;
        const std::vector<C> v = SolveLinear(Y);
        sol.V.resize(nodes_);
        for (int k = 0; k < nodes_; ++k) sol.V[k] = {v[3 * k], v[3 * k + 1], v[3 * k + 2]};
        return sol;
    }

private:
    struct Branch {
        int i, j;
        C y;
    };
    struct Element {
        int a, b;
        C z1, z0;
    };
    struct Src {
        int node;
        Source s;
    };

    void AddPiece(int a, int b, const Section& s, double km) {
        km = std::max(km, 1e-6);  // a fault exactly at a node: a tiny piece keeps it regular
        AddSeries(a, b, C(s.r1, s.x1) * km, C(s.r0, s.x0) * km);
    }

    void StampFault(std::vector<std::vector<C>>& Y) const {
        const double g = 1 / faultR_;
        auto toEarth = [&](int p) { Y[3 * faultNode_ + p][3 * faultNode_ + p] += g; };
        auto between = [&](int p, int q) {
            const int a = 3 * faultNode_ + p, b = 3 * faultNode_ + q;
            Y[a][a] += g;
            Y[b][b] += g;
            Y[a][b] -= g;
            Y[b][a] -= g;
        };
        const int pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
        if (faultType_ <= 2) {
            toEarth(faultType_);
        } else if (faultType_ <= 5) {
            between(pairs[faultType_ - 3][0], pairs[faultType_ - 3][1]);
        } else if (faultType_ == 6) {
            for (int p = 0; p < 3; ++p) toEarth(p);
        } else {
            toEarth(pairs[faultType_ - 7][0]);
            toEarth(pairs[faultType_ - 7][1]);
        }
    }

    static std::vector<C> SolveLinear(std::vector<std::vector<C>> A) {
        const size_t n = A.size();
        for (size_t c = 0; c < n; ++c) {
            size_t piv = c;
            for (size_t r = c + 1; r < n; ++r)
                if (std::abs(A[r][c]) > std::abs(A[piv][c])) piv = r;
            if (std::abs(A[piv][c]) == 0) throw std::runtime_error("singular network");
            std::swap(A[c], A[piv]);
            for (size_t r = c + 1; r < n; ++r) {
                const C f = A[r][c] / A[c][c];
                if (f == C(0)) continue;
                for (size_t k = c; k <= n; ++k) A[r][k] -= f * A[c][k];
            }
        }
        std::vector<C> x(n);
        for (size_t r = n; r-- > 0;) {
            C s = A[r][n];
            for (size_t k = r + 1; k < n; ++k) s -= A[r][k] * x[k];
            x[r] = s / A[r][r];
        }
        return x;
    }

    int nodes_ = 0;
    std::vector<Branch> branches_;
    std::vector<Element> elements_;
    std::vector<Src> sources_;
    int faultNode_ = -1;
    int faultType_ = 0;
    double faultR_ = 1e-4;
};

/// The phasors a recorder sees before and during the fault.
struct EndPhasors {
    Phases Upre, Ipre, Ufault, Ifault;
};

/// A line end: its bus, the network behind it (source, optionally behind an extra piece of
/// line where a fault "behind the substation" can be placed) and its line sections.
struct End {
    Source source;
    std::vector<Section> sections;  // from this end outwards (towards the other end or the tap)
};

/// Where the fault is: on the line of end `end` at `km` from it, or behind end `end`.
struct FaultSpec {
    int type = 0;
    int end = 0;
    double km = 0;
    double rf = 0;
    bool behind = false;
};

/// How a recorder samples.
struct Sampling {
    double rate = 2000;       // [Hz]
    double duration = 0.2;    // [s]
    double faultAt = 0.06;    // [s] fault inception
    double f = 50;            // [Hz]
    double voltageRatio = 1;  // record values are primary / ratio
    double currentRatio = 1;
};

/// Solves a network of 2 ends joined by end 0's sections (a single line), or of 3 ends whose
/// sections meet at a tap; returns for each end the phasors its recorder sees.
inline std::vector<EndPhasors> SolveEnds(const std::vector<End>& ends, const FaultSpec& f) {
    Network net;
    std::vector<int> bus, first(ends.size(), -1);
    int faultNode = -1;
    for (size_t k = 0; k < ends.size(); ++k) {
        bus.push_back(net.AddNode());
        if (f.behind && f.end == static_cast<int>(k)) {
            // The source sits behind a 10 % piece of its own impedance, where the fault is.
            const int back = net.AddNode();
            Source s = ends[k].source;
            net.AddSeries(back, bus[k], s.Z1 * 0.1, s.Z0 * 0.1);
            s.Z1 *= 0.9;
            s.Z0 *= 0.9;
            net.AddSource(back, s);
            faultNode = back;
        } else {
            net.AddSource(bus[k], ends[k].source);
        }
    }
    auto onThis = [&](size_t k) { return !f.behind && f.end == static_cast<int>(k) ? f.km : -1.0; };
    if (ends.size() == 2) {
        const int n = net.AddLine(bus[0], ends[0].sections, bus[1], onThis(0), first[0]);
        if (n >= 0) faultNode = n;
    } else {
        const int tap = net.AddNode();
        for (size_t k = 0; k < ends.size(); ++k) {
            const int n = net.AddLine(bus[k], ends[k].sections, tap, onThis(k), first[k]);
            if (n >= 0) faultNode = n;
        }
    }
    if (faultNode < 0) throw std::runtime_error("fault outside the network");
    net.SetFault(faultNode, f.type, f.rf);
    const Network::Solution pre = net.Solve(false), post = net.Solve(true);
    std::vector<EndPhasors> out(ends.size());
    for (size_t k = 0; k < ends.size(); ++k) {
        auto current = [&](const Network::Solution& sol) {
            if (first[k] >= 0) return net.ElementCurrent(sol, first[k]);
            // The far end of a single line: the line's last element, reversed.
            const Phases i = net.ElementCurrent(sol, net.LastElement());
            return Phases{-i[0], -i[1], -i[2]};
        };
        out[k] = {pre.V[bus[k]], current(pre), post.V[bus[k]], current(post)};
    }
    return out;
}

/// The record of one line end as the fault data of a line end (channels Ua, Ub, Uc, Ia, Ib,
/// Ic), sampled values = Re(X·e^{jωt}) divided by the ratios.
inline void FillFaultData(const EndPhasors& p, const Sampling& s, TDataAvar& out) {
    const int count = static_cast<int>(std::lround(s.duration * s.rate)) + 1;
    const double w = 2 * M_PI * s.f;
    for (int m = 0; m < 6; ++m) {
        MasReal& t = out.Times[static_cast<size_t>(m)];
        MasReal& v = out.Values[static_cast<size_t>(m)];
        t.resize(static_cast<size_t>(count));
        v.resize(static_cast<size_t>(count));
        const bool current = m >= 3;
        const int ph = m % 3;
        const double ratio = current ? s.currentRatio : s.voltageRatio;
        for (int i = 0; i < count; ++i) {
            const double ti = i / s.rate;
            const bool fault = ti >= s.faultAt;
            const C x = current ? (fault ? p.Ifault : p.Ipre)[ph] : (fault ? p.Ufault : p.Upre)[ph];
            t[static_cast<size_t>(i)] = ti;
            v[static_cast<size_t>(i)] = (x * std::polar(1.0, w * ti)).real() / ratio;
        }
    }
}

/// A section as a line end's device section in totals or per-km values.
inline TCfgFider ToFider(const Section& s) {
    TCfgFider f;
    f.R1km = s.r1;
    f.X1km = s.x1;
    f.R0km = s.r0;
    f.X0km = s.x0;
    f.L = s.km;
    f.PerKmToTotals();
    return f;
}

}  // namespace synth
