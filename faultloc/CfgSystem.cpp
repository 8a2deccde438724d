#include "faultloc/CfgSystem.h"

#include "graphlib/core/DataFileHeader.h"

bool TDataAvar::IsComplete() const {
    for (const MasReal& t : Times)
        if (t.empty()) return false;
    return true;
}

void TCfgSystem::SetDefaults() {
    RecordFileName.clear();
    TimeShift = 0;
    Device.SetDefaults();
}

void TCfgSystem::Assign(const TCfgSystem& Source) {
    RecordFileName = Source.RecordFileName;
    TimeShift = Source.TimeShift;
    Device.Assign(Source.Device);
}

void TCfgSystem::Write(ByteWriter& F) const {
    WriteFileString(F, RecordFileName);
    F.F64(TimeShift);
    Device.Write(F);
}

void TCfgSystem::Read(ByteReader& F) {
    RecordFileName = ReadFileString(F);
    TimeShift = F.F64();
    Device.Read(F);
}

void TCfgSystem::ClearFaultData() {
    for (MasReal& a : FaultData.Times) a.clear();
    for (MasReal& a : FaultData.Values) a.clear();
}

void TCfgSystem::CalcImpedances() {
    LineLength = 0;
    Z1 = {};
    Z0 = {};
    const bool perKm = Device.PerKm != 0;
    for (const TCfgFider& s : Device.Sections) {
        LineLength += s.L;
        // Z1 is the true positive-sequence impedance R1 + jX1: every method sets it against
        // measured sequence and loop quantities, so a resistance mixed with R0 would move the
        // distances found.
        Z1 += perKm ? TKZComplex(s.R1km * s.L, s.X1km * s.L) : TKZComplex(s.R1, s.X1);
        Z0 += perKm ? TKZComplex(s.R0km * s.L, s.X0km * s.L) : TKZComplex(s.R0, s.X0);
    }
}
