/*
 * Turns dialog input and calculation codes into values and texts without touching a window. The
 * two snapping functions share RoundHalfEven to count whole periods between the pre-fault and
 * calculation instants. The filter functions translate between 0-based record formats and 1-based
 * filter entries, in opposite directions. The remaining functions build messages and leave it to
 * the caller to display them.
 */
#include "faultloc/KZDialogRules.h"

#include <cmath>

#include "faultloc/DataKZ.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/files/RecordFiles.h"

// The argument must be finite and fit a long, because the cast is undefined outside that range.
// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
long RoundHalfEven(double x) {
    return static_cast<long>(std::nearbyint(x));  // the default rounding mode: to even
}

// With T = 0.1, f = 50 and p = 0.055 the distance is 2.25 periods, so K = 2 and the result is
// 0.06. With p = 0.095 it is 0.25 periods, K is 0 and the value is refused.
bool SnapTypedPreFault(double T, double f, double p, double& result) {
    const long K = RoundHalfEven((T - p) * f);
    if (K <= 0) return false;
    result = T - static_cast<double>(K) / f;
    return true;
}

// Unlike SnapTypedPreFault this cannot refuse: T = 0.1, f = 50 and p = 0.095 give K = 0, which is
// raised to 1, so the result is 0.08. Since K is at least 1, f must not be zero.
double SnapPreFault(double T, double f, double p) {
    long K = RoundHalfEven((T - p) * f);
    if (K < 1) K = 1;
    return T - static_cast<double>(K) / f;
}

int RecordFilterIndex(int recordFormat, bool allFormats) {
    // Format 3 becomes entry 4, while format 4 and a negative format both fall back to entry 5.
    if (allFormats || recordFormat < 0 || recordFormat > 3) return 5;
    return recordFormat + 1;
}

void RememberRecordFilter(int filterIndex, const std::string& fileName, int& recordFormat,
                          bool& allFormats) {
    if (filterIndex >= 1 && filterIndex <= 4) {
        recordFormat = filterIndex - 1;
        allFormats = false;
        return;
    }
    // An unknown extension gives a negative format, and the previously remembered one is then
    // kept.
    const int32_t format = RecordFormatOfExtension(fileName);
    if (format >= 0) recordFormat = format;
    allFormats = true;
}

TKZResultMessage OneEndedResultMessage(int code, const std::string& typeName) {
    using S = TKZShow;
    switch (code) {
        case kzFound:
            return {S::ResultWindow, {}};
        case kzOutside:
            return {S::Information, typeName + ". " + "КЗ за пределами линий!"};
        case kzLineParameters:
            return {S::Error, "Не правильно заданы параметры линии!"};
        case kzPreFaultInstant:
            return {S::Error, "Не правильно задано доаварийное время!"};
        case kzNoSignal:
            return {S::Error, "Не задан сигнал!"};
        case kzSignalOutside:
            return {S::Error, "Сигнал вне заданого отрезка времени рассчета!"};
        case kzSignalGap:
            return {S::Error, "В периоде рассчета есть пропущенные отсчеты сигнала!"};
        case kzTypeUndetermined:
            return {S::Error, "Не определен вид повреждения!"};
        case kzCalcInstant:
            return {S::Error, "Не правильно задано время рассчета!"};
        case kzImpossible:
            return {S::Error, "Рассчет выполнить невозможно!"};
        // An unlisted code yields the default message, Show = Nothing with an empty text, so
        // nothing is reported.
        default:
            return {};
    }
}

TKZResultMessage MultiEndedResultMessage(int code, const std::string& typeName, double distance,
                                         int referenceSystem, bool branchFlag) {
    using S = TKZShow;
    switch (code) {
        // Only this case uses distance, referenceSystem and branchFlag; for the other codes their
        // values do not matter.
        case kzFound: {
            std::string text = typeName + ". Віддаль до місця КЗ становить " +
                               FormatFixed(distance, 2) + " км від системи С" +
                               std::to_string(referenceSystem);
            if (branchFlag) text += ", або можливе КЗ на відгалуженні!";
            return {S::Information, text};
        }
        case kzOutside:
            return {S::Information, typeName + ". КЗ поза межами ліній!"};
        case kzLineParameters:
            return {S::Error, "Не вірно задані параметри лінії!"};
        case kzPreFaultInstant:
            return {S::Error, "Не вірно заданий доаварійний час!"};
        case kzNoSignal:
            return {S::Error, "Не заданий сигнал!"};
        case kzSignalOutside:
            return {S::Error, "Сигнал поза межами періоду розрахунку!"};
        case kzSignalGap:
            return {S::Error, "У періоді розрахунку є пропущені відліки сигналу!"};
        case kzTypeUndetermined:
            return {S::Error, "Не визначений тип пошкодження!"};
        case kzCalcInstant:
            return {S::Error, "Не вірно заданий час розрахунку!"};
        case kzImpossible:
            return {S::Error, "Розрахунок виконати неможливо!"};
        default:
            return {};
    }
}

std::string PreFaultRefusal(bool oneEnded) {
    return oneEnded ? "T доаварийное должно быть меньше, чем T рассчета - 1 / f!"
                    : "T доаварійне має бути менше, ніж T розрахунку - 1 / f!";
}

std::string DistancePercentText(double distance, double lineLength) {
    const double percent = distance * 100 / lineLength;
    // The quotient is computed first, which is harmless for doubles: a zero length gives infinity
    // or NaN, and the text is then empty. A distance of 12.5 on a line of 50 gives 25.00.
    if (lineLength == 0 || !std::isfinite(percent)) return {};
    return FormatFixed(percent, 2);
}

std::string AssumedSourcesText(double rSys1, double xSys1, double rSys2, double xSys2) {
    // A system counts as not given only when both parts are exactly 0; R = 0 with X = 5 is a given
    // system.
    const bool none1 = rSys1 == 0 && xSys1 == 0, none2 = rSys2 == 0 && xSys2 == 0;
    if (none1 && none2)
        return "Параметры систем 1 и 2 не заданы: сопротивления систем приняты равными нулю.";
    if (none1 || none2)
        return std::string("Параметры системы ") + (none1 ? "1" : "2") +
               " не заданы: сопротивление системы принято равным нулю.";
    return {};
}
