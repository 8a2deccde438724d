#include "oscillograph/RecordFormats.h"

#include "graphlib/files/SignalSelection.h"
#include "oscillograph/FileHeadCom.h"
#include "oscillograph/PoleCom.h"

void InitRecordFormats() {
    static TFileHeadCom comtrade;
    FileHeadCom = &comtrade;
    RecordFormatHead(1) = &comtrade;
}

std::unique_ptr<TFileHeadRecord> NewFormatHead(int32_t format) {
    if (format == 1) return std::make_unique<TFileHeadCom>();
    return std::make_unique<TFileHeadRecord>(format);
}

TFileHeadRecord* ProgramFormatHead(int32_t format) {
    return dynamic_cast<TFileHeadRecord*>(RecordFormatHead(format));
}

std::unique_ptr<TPoleGraph> NewRecordDisplay(int32_t format, IPoleGraphHost* host) {
    if (format == 1) return std::make_unique<TPoleCom>(host);
    return nullptr;
}

std::unique_ptr<TPoleGraph> NewHodographDisplay(int32_t format, int32_t subKind,
                                                IPoleGraphHost* host) {
    if (format == 1) return std::make_unique<TPoleComGod>(host, subKind);
    return nullptr;
}
