/*
 * Defines the shared globals of the graph library and the lookups, conversions and version texts
 * around them. The label tables are addressed by position, so an entry's place is its code, and
 * reordering a table changes what its lookups return. The pixel conversions read the printer
 * resolution from `SystemValue` at each call, so it has to be set before they give anything but 0.
 * The UTC conversion goes through the bias query, and the version texts are put together from the
 * build constants.
 */
#include "graphlib/core/SystemValue.h"

#include <array>
#include <cmath>
#include <ctime>
#include <limits>

#include "graphlib/BuildVersion.h"  // generated at build time
#include "platform/FileIO.h"

TSystemValue SystemValue;
TGraphToolMode GraphToolMode = 0;
int32_t SavedGraphToolMode = 0;
TOscCommand OscCommand = 0;

namespace {

const std::array<const char*, 5> kRecordFormats = {
    "Текстовый (*.TGR)", "COMTRADE (*.CFG)", "ZIRIZI (*.FLS)", "RE (*.FG)", "РПН (*.RPN)",
};

const std::array<const char*, 7> kFaultTypes = {
    "Трехфазное КЗ", "Двухфазное AB", "Двухфазное BC", "Двухфазное CA",
    "Однофазное AN", "Однофазное BN", "Однофазное CN",
};

int32_t MmToPixels(int32_t pixelsPerInch, double mm) {
    const double px = std::nearbyint(pixelsPerInch * mm / 25.4);  // ties to even
    // Written as a negated comparison so that NaN fails it too; casting NaN or a value beyond
    // int32_t would be undefined. At 300 pixels per inch, 10 mm gives 118.11 and so 118.
    if (!(std::fabs(px) <= std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(px);
}

std::string VersionString() {
    return std::to_string(kBuildVersionMajor) + '.' + std::to_string(kBuildVersionMinor) + '.' +
           std::to_string(kBuildVersionRelease) + '.' + std::to_string(kBuildVersionBuild);
}

}  // namespace

int32_t GetRecordFormatIndex(std::string_view label) {
    for (size_t i = 0; i < kRecordFormats.size(); ++i)
        if (label == kRecordFormats[i]) return static_cast<int32_t>(i);
    // An unknown label cannot be told from the first one by the result.
    return 0;
}

std::string GetRecordFormatLabel(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(kRecordFormats.size())) return {};
    return kRecordFormats[static_cast<size_t>(index)];
}

std::string GetFaultTypeName(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(kFaultTypes.size())) return {};
    return kFaultTypes[static_cast<size_t>(code)];
}

int32_t MmToPixelsX(double mm) {
    return MmToPixels(SystemValue.PrinterPixelsX, mm);
}
int32_t MmToPixelsY(double mm) {
    return MmToPixels(SystemValue.PrinterPixelsY, mm);
}

bool TimeZoneBiasAt(int64_t unixSeconds, int32_t& biasMinutes) {
    tzset();  // the zone may have changed since the last query
    const time_t at = static_cast<time_t>(unixSeconds);
    struct tm local {};
    if (!localtime_r(&at, &local)) return false;
    // `tm_gmtoff` counts seconds east of UTC, hence the minus: a zone at UTC+3 has 10800 and gets
    // the bias -180.
    biasMinutes = static_cast<int32_t>(-local.tm_gmtoff / 60);
    return true;
}

TDateTime LocalTimeToUtc(TDateTime t) {
    int32_t bias = 0;
    if (!TimeZoneBiasAt(static_cast<int64_t>(std::time(nullptr)), bias)) return t;
    // There are 1440 minutes in a day, so a bias of -180 moves t back by 0.125 day.
    return t + bias / 1440.0;
}

// ---- TVerInfoRes ----

TVerInfoRes::TVerInfoRes(std::string fileName) : fileName_(std::move(fileName)) {
#ifndef NDEBUG
    flags_.push_back("Debug");
#endif
}

int TVerInfoRes::Major() const {
    return kBuildVersionMajor;
}
int TVerInfoRes::Minor() const {
    return kBuildVersionMinor;
}
int TVerInfoRes::Release() const {
    return kBuildVersionRelease;
}
int TVerInfoRes::Build() const {
    return kBuildVersionBuild;
}

std::string TVerInfoRes::GetFileVersionText() const {
    return std::to_string(Major()) + '.' + std::to_string(Minor()) + " (" +
           std::to_string(Release()) + '.' + std::to_string(Build()) + ')';
}

std::string TVerInfoRes::GetStringValue(uint8_t keyIndex) const {
    const std::string name = ExtractFileName(fileName_);
    switch (keyIndex) {
        case 2:  // file version
        case 8:  // product version
            return VersionString();
        case 3:  // internal name: the file name without its extension
            return ChangeFileExt(name, "");
        case 6:  // original file name
            return name;
        default:
            return {};
    }
}
