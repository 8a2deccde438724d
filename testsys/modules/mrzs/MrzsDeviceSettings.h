#pragma once
// The settings an MRZS relay holds itself, as the test object keeps them: identity, the МТЗ
// stages, earth-fault protection (ЗЗ), auto-reclose (АПВ), negative sequence (ЗОП), breaker
// failure (УРОВ), АЧР/ЧАПВ, breaker control, transformer ratios, and the signal-function lists
// of the binary inputs, relay outputs, LEDs, defined functions, function buttons and
// recorders. A plain copyable value: the relay exchange decodes into a copy and writes from
// one, so that neither a broken read nor an edit during a write mixes two states.
//
// Quantities: currents in A, voltages in V, times in s. Every function list holds one flag per
// row of its list (MrzsTables.h), in row order.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testsys/modules/mrzs/MrzsTables.h"

/// A row of flags: one per row of a signal-function list.
using TMrzsFlags = std::vector<bool>;

/// A binary input.
struct TReleIn {
    int32_t State = 0;        ///< 0/1
    int32_t Character = 0;    ///< 0/1
    double PauseTime = 0.01;  ///< [s] delay
    TMrzsFlags Functions;
    friend bool operator==(const TReleIn&, const TReleIn&) = default;
};

/// A relay output.
struct TReleOut {
    int32_t Type = 0;  ///< MRZS-05L: 0 command, 1 signal
    TMrzsFlags Functions;
    friend bool operator==(const TReleOut&, const TReleOut&) = default;
};

/// An LED.
struct TLampIndicate {
    int32_t Type = 0;  ///< MRZS-05L: 0 normal, 1 latching
    TMrzsFlags Functions;
    friend bool operator==(const TLampIndicate&, const TLampIndicate&) = default;
};

/// A defined function (ОФ).
struct TOFunc {
    int32_t Type = 0;                   ///< 0 direct, 1 inverse
    double PauseTime = 0;               ///< [s]
    double OperateTime = 0.15;          ///< [s]
    std::array<TMrzsFlags, 3> Sources;  ///< the second and third list on the MRZS-05L only
    friend bool operator==(const TOFunc&, const TOFunc&) = default;
};

/// A function button (MRZS-05L).
struct TFButtons {
    TMrzsFlags Functions;
    friend bool operator==(const TFButtons&, const TFButtons&) = default;
};

struct TAnalogRegistrator {
    double TToAvar = 0.1;  ///< [s] recorded before the fault
    double TAvar = 1.0;    ///< [s] recorded of the fault
    TMrzsFlags Starts;
    friend bool operator==(const TAnalogRegistrator&, const TAnalogRegistrator&) = default;
};

struct TDiscretRegistrator {
    TMrzsFlags Starts;
    friend bool operator==(const TDiscretRegistrator&, const TDiscretRegistrator&) = default;
};

/// The relay's own settings (defaults of a new object).
struct TMrzsDeviceSettings {
    std::array<uint8_t, 8> NameDevice{};  ///< device name as the relay gives it (display code
                                          ///< page 1251), zero-padded
    uint16_t VerProg = 0;                 ///< firmware: major in the high byte, minor in the low
    std::array<uint8_t, 16> NameFider{};  ///< feeder name (code page 1251), zero-padded

    // МТЗ
    bool EnabledMSZ = false;  ///< present
    bool MSZ1 = false;
    double Iust1 = 5.0;
    double Tust1 = 0;
    bool MSZ2 = false;
    int32_t TypH2 = 0;  ///< 0 independent, 1 dependent (RT-80)
    double Iust2 = 2.0;
    double TUst2 = 0;
    bool PryscorenaMSZ2_KZ = false;  ///< acceleration of stage 2 on closing
    bool PryscorenaMSZ2 = false;     ///< accelerated stage 2
    double TPryscorena = 0.2;
    double TBeginPryscorena_KZ = 0.2;
    bool MSZ3 = false;  ///< MRZS-05L
    double Iust3 = 1.25;
    double Tust3 = 0;

    // ЗЗ
    bool NZZ = false;  ///< present
    double Ust3U0 = 10.0;
    double Iust3I0 = 0.01;  ///< [A], shown in mA
    bool NZ = false;        ///< directional stage on
    double TustNZ = 0;
    int32_t DirectNZZ = 0;  ///< 0 forward, 1 backward
    bool On3U0 = false;
    double Tust3U0 = 0;
    bool On3I0 = false;
    double Tust3I0 = 0;
    int32_t TypRele3I0 = 0;  ///< 0 "РТЗ-51", 1 "УСЗ-2"

    // АПВ
    bool APV = false;  ///< present
    bool APVOn = false;
    bool PuskMSZ1 = false, PuskMSZ2 = false, PuskMSZ3 = false;
    double TAPV = 0.2;
    double TBlockAPV1 = 0;
    double TBlockAPV2 = 0;
    std::array<int32_t, 4> APVReserve{};  ///< kept with the reclose block in the file

    // ЗОП (MRZS-05L)
    bool ZOP = false;
    bool ZOPOn = false;
    double KustZOP = 0.25;
    double TustZOP = 0.2;

    // УРОВ (MRZS-05L)
    bool PRVV = false;
    bool PRVVOn = false;
    bool PuskPRVV1 = false, PuskPRVV2 = false, PuskPRVV3 = false;
    double IustPRVV = 0.25;
    double Tust1PRVV = 0.2;
    double Tust2PRVV = 0.2;

    // breaker control (MRZS-05L)
    double TLongQ = 0;
    double TOnQ = 0.15;
    double TOffQ = 0.15;

    // АЧР / ЧАПВ (MRZS-05L)
    bool ACHR_CHAPV = false;
    bool ACHR_CHAPVOn = false;

    int32_t TA = 1;   ///< CT ratio
    int32_t TV = 1;   ///< VT ratio
    int32_t TA0 = 1;  ///< zero-sequence CT ratio

    std::array<TReleIn, kMrzsMaxInputs> ReleIn{};
    std::array<TReleOut, kMrzsMaxRelays> ReleOut{};
    std::array<TLampIndicate, kMrzsMaxLeds> LampIndicate{};
    std::array<TOFunc, kMrzsMaxDefinedFunctions> OFunc{};
    std::array<TFButtons, kMrzsButtons> FButtons{};
    TAnalogRegistrator AnalogRegistrator;
    TDiscretRegistrator DiscretRegistrator;

    friend bool operator==(const TMrzsDeviceSettings&, const TMrzsDeviceSettings&) = default;

    /// Whether the protection of a group is present (None: always).
    bool GroupPresent(TMrzsGroup group) const;

    /// The names as UTF-8 texts, up to their first zero byte.
    std::string NameDeviceText() const;
    std::string NameFiderText() const;
    /// Sets the feeder name from UTF-8: code page 1251, cut to 16 bytes, zero-padded.
    void SetNameFider(const std::string& utf8);
};
