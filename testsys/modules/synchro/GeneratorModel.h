#pragma once
// The turbine-generator unit that system 2 stands for in the model modes of the synchronizer
// test: its eleven parameters and the commands of the synchronizer that drive it.
//
// Structure (per-unit values: w = f / fnom, u = U / Unom; p the time derivative):
//   turbine    mu = limit(MuMin, MuMax, Kro * (w - wset));  Mt = mu / (p Tt + 1);  w = Mt / (p Tj +
//   Kop) generator  Ur = limit(UrMin, UrMax, K0u * (u - uset) + p K1u u);  u = Ur / (p Td0 + 1)
// The integration step (TObjSynchro::StepGeneratorModel) is implicit, with the regime of each
// limiter chosen from the values at the start of the step.

#include <array>
#include <cstddef>

/// The model's parameters, stored as one block of eleven little-endian doubles in this order.
struct TModelParams {
    double Tj = 6;       // s, inertia time constant of the unit
    double Tt = 0.5;     // s, turbine time constant
    double Kro = -15;    // per unit, speed-governor gain
    double MuMin = 0;    // per unit, lower limit of the governor output
    double MuMax = 1;    // per unit, upper limit of the governor output
    double Kop = 0.01;   // per unit, rotor coefficient
    double Td0 = 5;      // s, generator field time constant
    double K0u = -50;    // per unit, proportional gain of the excitation regulator
    double K1u = -10;    // per unit, derivative gain of the excitation regulator
    double UrMin = 0;    // per unit, lower limit of the regulator output
    double UrMax = 2.5;  // per unit, upper limit of the regulator output

    static constexpr int kCount = 11;
    /// The parameters in block order.
    std::array<double, kCount> ToArray() const;
    static TModelParams FromArray(const std::array<double, kCount>& values);
    friend bool operator==(const TModelParams&, const TModelParams&) = default;
};

/// The range the model dialog takes parameter k (block order) in, with two decimals: times
/// and coefficients not below 0, the governor and regulator gains below 0 (Kro and K0u never
/// 0: the steady state divides by them), each limit on its side of the other. False for a k
/// outside the block.
bool ModelParamLimits(size_t k, const TModelParams& p, double& lo, double& hi);

/// The present states of the synchronizer's four raise/lower commands.
struct TSynchroCommands {
    bool UUp = false;
    bool UDown = false;
    bool FUp = false;
    bool FDown = false;
};
