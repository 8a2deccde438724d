/*
 * Builds the Russian verdict lines of the results grid from the fields of each result. Where Error
 * holds an error code, its text replaces the measured values; the creep and reverse-power results
 * read Error as the verdict itself. The characteristics share FuncText and differ only in the
 * formula they pass.
 */
#include "testsys/modules/relays/PowerReleResults.h"

#include "graphlib/core/TextUtils.h"

// Width is a minimum: a longer number comes back whole, never cut.
std::string PrFixed(double x, int width, int decimals, bool left) {
    std::string s = FormatFixed(x, decimals);
    if (static_cast<int>(s.size()) < width) {
        const std::string pad(static_cast<size_t>(width) - s.size(), ' ');
        s = left ? s + pad : pad + s;
    }
    return s;
}

void PowerResultErrorText(int32_t code, std::string& text) {
    if (code == PowerErrorNoReturn)
        text = "Реле не возвратилось в исходное положение!";
    else if (code == PowerErrorNoOperate)
        text = "Реле не сработало!";
}

void TResMove::GetText(std::string& text) {
    text = Error == 1 ? "Существует самоход!" : "Самоход отсутствует!";
}

void TResZona::CalcZone() {
    const double a = OperateUp, b = OperateDown;
    // A rising operate angle above the falling one means the zone crosses 0 degrees. For 300 and
    // 60 the plain mean, 180, points away from the zone; taking off 180 gives 0, and the zone
    // reads -60..60. For 30 and 150 the result is 90 within 30..150.
    if (a > b) {
        MaxTorqueAngle = (a + b) / 2 - 180;
        ZoneStart = a - 360;
    } else {
        MaxTorqueAngle = (a + b) / 2;
        ZoneStart = a;
    }
    ZoneEnd = b;
}

void TResZona::GetText(std::string& text) {
    if (Error != PowerErrorNone) {
        PowerResultErrorText(Error, text);
        return;
    }
    // Fills the derived fields as a side effect; on the error path above they keep their earlier
    // values.
    CalcZone();
    text = "Рабочая зона: " + PrFixed(ZoneStart, 6, 2) + "° .. " + PrFixed(ZoneEnd, 6, 2) +
           "°; угол м.ч: " + PrFixed(MaxTorqueAngle, 6, 2) + "°";
}

void TResKReturn::GetText(std::string& text) {
    if (Error != PowerErrorNone) {
        PowerResultErrorText(Error, text);
        return;
    }
    text = "Uc.p = " + PrFixed(UOperate, 6, 2, true) + "; Uв.p = " + PrFixed(UReturn, 6, 2, true) +
           "; Kв.p = " + PrFixed(KReturn, 5, 3, true);
}

void TResTime::GetText(std::string& text) {
    if (Error != PowerErrorNone) {
        PowerResultErrorText(Error, text);
        return;
    }
    // Any kind other than 5 is labelled as operate time.
    const char* name = Kind == 5 ? "Время возврата" : "Время срабатывания";
    text = std::string(name) + ": " + PrFixed(Time, 6, 3, true);
}

void TResDownS2::GetText(std::string& text) {
    text = Error == 1 ? "Реле ложно сработало!" : "Реле ложно не сработало!";
}

void TResFunc::FuncText(const char* name, std::string& text) const {
    if (Error != PowerErrorNone) {
        PowerResultErrorText(Error, text);
        return;
    }
    if (Points.empty()) {
        text = "Реле не работало!";
        return;
    }
    // The name is joined without separators, so callers pass it with a space at both ends.
    text = std::string("Характеристика") + name + "снята";
}

void TResSUforFi::GetText(std::string& text) {
    FuncText(" S = I · U ( Phi ) ", text);
}
void TResManualUforFi::GetText(std::string& text) {
    FuncText(" S = I · U ( Phi ) ", text);
}
void TResSIforFi::GetText(std::string& text) {
    FuncText(" S = U · I ( Phi ) ", text);
}
void TResManualIforFi::GetText(std::string& text) {
    FuncText(" S = U · I ( Phi ) ", text);
}
void TResUforI::GetText(std::string& text) {
    FuncText(" U = f ( I ) ", text);
}
void TResManualUforI::GetText(std::string& text) {
    FuncText(" U = f ( I ) ", text);
}
