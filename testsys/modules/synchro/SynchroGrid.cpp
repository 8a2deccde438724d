/*
 * Turns the synchronizer's points into the strings of its point table, with one column layout per
 * test mode. SynchroColumn supplies header and width, ShownSynchroColumns lists the logical
 * columns left visible, and SynchroCellText formats one cell from the active list. Cells are
 * computed anew from the object at each call and nothing is cached, so a change of U1, Phi1 or F1
 * shows as soon as the text is fetched again. The column arrays and the case numbers in
 * SynchroCellText describe the same layout and have to be changed together.
 */
#include "testsys/modules/synchro/SynchroGrid.h"

#include "graphlib/core/TextUtils.h"

namespace {

// The position in each of these arrays is the logical column number, so inserting an entry shifts
// the ones after it and the matching cases in SynchroCellText. The entry count must also agree
// with SynchroColumnCount, which bounds the access in SynchroColumn.
const TSynchroColumn kWindowColumns[] = {{"№", 23},         {"", 17},          {"dU, В", 45},
                                         {"dPhi, °", 45},   {"df, Гц", 45},    {"dPhi K, °", 50},
                                         {"dPhi В, °", 50}, {"Ожидаемая", 77}, {"Реальная", 77}};

const TSynchroColumn kModelColumns[] = {{"№", 23},         {"", 17},         {"dU, В", 45},
                                        {"dPhi, °", 45},   {"df, Гц", 45},   {"dU K, В", 45},
                                        {"dPhi K, °", 50}, {"df K, Гц", 45}, {"dU B, В", 45},
                                        {"dPhi B, °", 50}, {"df B, Гц", 45}};

// Columns 2 to 4 hold the start of the path and 5 to 7 its end, both relative to system 1.
const TSynchroColumn kManualColumns[] = {{"№", 23},           {"", 17},          {"dU_1, В", 50},
                                         {"dPhi_1, °", 50},   {"df_1, Гц", 50},  {"dU_2, В", 50},
                                         {"dPhi_2, °", 50},   {"df_2, Гц", 50},  {"dU K, В", 45},
                                         {"dPhi K, °", 50},   {"df K, Гц", 45},  {"dU B, В", 45},
                                         {"dPhi B, °", 50},   {"df B, Гц", 45},  {"dU/dt, В/c", 60},
                                         {"df/dt, Гц/c", 60}, {"Ожидаемая", 77}, {"Реальная", 77}};

std::string V(double x) {
    return FormatFixed(x, 2);
}
std::string Hz(double x) {
    return FormatFixed(x, 3);
}

/// dU, dPhi or df (`which` 0, 1, 2) of the start point to system 1.
std::string StartCell(const TObjSynchro& o, const TPointControl& p, int which) {
    switch (which) {
        case 0:
            return V(p.U - o.U1);
        case 1:
            return V(p.Phi - o.Phi1);
        default:
            return Hz(p.F - o.F1);
    }
}

/// dU, dPhi or df of the moment of the command (K) or of the closing (B), empty while its angle
/// was not measured. The slip angle already is the difference of system 2 to system 1.
std::string MomentCell(const TObjSynchro& o, double u, double angle, double f, int which) {
    // The angle alone decides for all three cells, so a voltage or frequency is not shown without
    // it. The comparison is exact, which requires the marker value to be stored unchanged.
    if (angle == kNoAngle) return {};
    switch (which) {
        case 0:
            return V(u - o.U1);
        case 1:
            return V(angle);
        default:
            return Hz(f - o.F1);
    }
}

std::string CmdCell(const TObjSynchro& o, const TPointControl& p, int which) {
    return MomentCell(o, p.UAtCmd, p.AngleAtCmd, p.FAtCmd, which);
}

std::string CloseCell(const TObjSynchro& o, const TPointControl& p, int which) {
    return MomentCell(o, p.UAtClose, p.AngleAtClose, p.FAtClose, which);
}

}  // namespace

TSynchroColumn SynchroColumn(TSynchroMode mode, int logical) {
    // This check comes before any array access, because the three tables differ in length: logical
    // column 12 exists in the trajectory table but not in the other two.
    if (logical < 0 || logical >= SynchroColumnCount(mode)) return {"", 0};
    switch (mode) {
        case smWindow:
            return kWindowColumns[logical];
        case smTrajectory:
            return kManualColumns[logical];
        default:
            return kModelColumns[logical];
    }
}

std::vector<int> ShownSynchroColumns(const TSynchroColors& colors, TSynchroMode mode) {
    std::vector<int> shown;
    // The result maps grid positions to logical columns. With only logical column 3 hidden in
    // window mode it is 0, 1, 2, 4 to 8, so grid column 3 shows logical column 4, and a caller has
    // to translate before asking for a cell.
    for (int c = 0; c < SynchroColumnCount(mode); ++c)
        if (colors.ColumnVisible(mode, c)) shown.push_back(c);
    return shown;
}

std::string ExpectedText(int32_t expected) {
    if (expected == 1) return "Включать";
    if (expected == -1) return "Не включать";
    return {};
}

std::string ActualText(const TPointControl& p) {
    // Checked before CmdCame, since a point that has not run would otherwise read as one whose
    // command did not come.
    if (p.Result == prNotTested) return {};
    return p.CmdCame ? "Включать" : "Не включать";
}

std::string LimitText(const TPointControl& p) {
    const std::string head = "Достигнут предел устройства: ";
    switch (p.Limit) {
        case TSynchroLimit::UMax:
        case TSynchroLimit::UMin:
            return head + "U = " + V(p.LimitValue) + " В";
        case TSynchroLimit::FMax:
        case TSynchroLimit::FMin:
            return head + "f = " + Hz(p.LimitValue) + " Гц";
        default:
            return {};
    }
}

int ResultIcon(TPointResult result) {
    if (result == prPass) return 1;
    if (result == prFail) return 0;
    return result != prNotTested ? 2 : -1;
}

std::string SynchroCellText(const TObjSynchro& o, size_t index, int logical) {
    // A missing list or an index past its end gives an empty cell instead of an access outside the
    // list.
    if (!o.ActivePoints || index >= o.ActivePoints->size()) return {};
    const TPointControl& p = *(*o.ActivePoints)[index];
    if (logical == 0) return std::to_string(index + 1);
    if (logical == 1) return {};
    // Every mode starts with the start point's deviations.
    if (logical <= 4) return StartCell(o, p, logical - 2);
    if (o.Mode == smWindow) {
        switch (logical) {
            case 5:
                return p.AngleAtCmd == kNoAngle ? std::string() : V(p.AngleAtCmd);
            case 6:
                return p.AngleAtClose == kNoAngle ? std::string() : V(p.AngleAtClose);
            case 7:
                return ExpectedText(p.Expected);
            case 8:
                return ActualText(p);
            default:
                return {};
        }
    }
    if (o.Mode == smTrajectory) {
        // The end and rate columns exist only in trajectory points; for a point of another type
        // the pointer is null and those cells stay empty.
        const TPointControlManual* m = AsManual(&p);
        switch (logical) {
            case 5:
                return m ? V(m->UEnd - o.U1) : std::string();
            case 6:
                return m ? V(m->PhiEnd - o.Phi1) : std::string();
            case 7:
                return m ? Hz(m->FEnd - o.F1) : std::string();
            case 8:
            case 9:
            case 10:
                // Subtracting the group's first column gives the quantity: column 9 becomes 1, the
                // angle at the command.
                return CmdCell(o, p, logical - 8);
            case 11:
            case 12:
            case 13:
                return CloseCell(o, p, logical - 11);
            case 14:
                return m ? FormatFixed(m->dUdt, 4) : std::string();
            case 15:
                return m ? FormatFixed(m->dfdt, 4) : std::string();
            case 16:
                return ExpectedText(p.Expected);
            case 17:
                return ActualText(p);
            default:
                return {};
        }
    }
    // The remaining modes share the model layout, as in the default branch of SynchroColumn.
    switch (logical) {
        case 5:
        case 6:
        case 7:
            return CmdCell(o, p, logical - 5);
        case 8:
        case 9:
        case 10:
            return CloseCell(o, p, logical - 8);
        default:
            return {};
    }
}
