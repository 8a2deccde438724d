#pragma once
// The MRZS object file of one variant on hostile bytes, for the .mrz and .mrl targets: a file is
// read whole or not at all; what was read is written again and reads back to the same bytes;
// the step sequence, the characteristic, the fault regime, the protocol page and the relay's
// registers take whatever was read.

#include <cstddef>
#include <cstdint>

#include "platform/MessageService.h"
#include "testsys/modules/mrzs/MrzsRegisters.h"
#include "testsys/modules/mrzs/ObjMRZC.h"

inline int FuzzMrzsFile(int variant, const uint8_t* data, size_t size) {
    static ScriptedMessages messages;
    messages.Clear();
    const Bytes bytes(data, data + size);
    TObjMRZC o(variant);
    o.FileName = variant == kMrzsVariant05L ? "fuzz.mrl" : "fuzz.mrz";
    if (!o.LoadFromData(bytes)) {
        if (!o.FileName.empty() || o.Iust1 != 5.0) __builtin_trap();
        return 0;
    }
    const Bytes written = o.FileBytes();
    TObjMRZC again(variant);
    again.FileName = o.FileName;
    if (!again.LoadFromData(written) || again.FileBytes() != written) __builtin_trap();

    for (again.StepNumber = 0; again.StepNumber < 40; ++again.StepNumber) {
        again.SelectStep();
        if (again.StepKind < 0) break;
        TOpenArrayInt list;
        again.GetWatchedInputs(list);
        again.GetDrivenOutputs(list);
        for (int phase = 1; phase <= 5; ++phase) again.SetStepOutput(true, phase, 0.03, 1);
        again.BuildFaultDiagram();
        again.GetStepTime();
    }
    TReportPages pages;
    again.TestPlan.fill(true);
    again.AddReport(nullptr, nullptr, pages);

    // What a write would put into the relay: every value fits its register or is refused.
    if (variant == kMrzsVariant05L) {
        for (uint16_t reg : WriteQueue05L(again.Device()))
            if (ListHead05L(reg) < 0)
                EncodeSettingsRegister05L(again.Device(), reg);
            else
                EncodeListRegister05L(again.Device(), reg);
        OverfullLists05L(again.Device());
    } else {
        for (bool firmware51 : {false, true})
            for (uint16_t reg : WriteRegisters05M(firmware51))
                EncodeRegister05M(again.Device(), reg, firmware51);
    }
    return 0;
}
