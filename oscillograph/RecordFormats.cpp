/*
 * Ties a record format number, 0 to 4, to its header class and display classes. InitRecordFormats
 * has to run first: it fills the shared header pointers and the RecordFormatHead slots that
 * ProgramFormatHead reads. The other functions build a new object per call and pass its ownership
 * to the caller. Slot indexes and case labels are kept in step by hand, so a number must mean the
 * same format in all of them.
 */
#include "oscillograph/RecordFormats.h"

#include "graphlib/files/SignalSelection.h"
#include "oscillograph/FileHeadCom.h"
#include "oscillograph/FileHeadFormats.h"
#include "oscillograph/FileHeadIMS.h"
#include "oscillograph/PoleCom.h"
#include "oscillograph/PoleFormats.h"
#include "oscillograph/PoleIMS.h"

// Null until InitRecordFormats runs; afterwards they point at its static objects, so nobody may
// delete them.
TFileHeadTxt* FileHeadTxt = nullptr;
TFileHeadRE* FileHeadRE = nullptr;
TFileHeadRPN* FileHeadRPN = nullptr;

void InitRecordFormats() {
    // Function-local statics are built on the first call and live until the program exits, so a
    // repeated call stores the same addresses again and keeps the headers' contents.
    static TFileHeadTxt text;
    static TFileHeadCom comtrade;
    static TFileHeadIMS zirizi;
    static TFileHeadRE re;
    static TFileHeadRPN tapChanger;
    FileHeadTxt = &text;
    FileHeadCom = &comtrade;
    FileHeadIMS = &zirizi;
    FileHeadRE = &re;
    FileHeadRPN = &tapChanger;
    RecordFormatHead(0) = &text;
    RecordFormatHead(1) = &comtrade;
    RecordFormatHead(2) = &zirizi;
    RecordFormatHead(3) = &re;
    RecordFormatHead(4) = &tapChanger;
}

std::unique_ptr<TFileHeadRecord> NewFormatHead(int32_t format) {
    switch (format) {
        case 0:
            return std::make_unique<TFileHeadTxt>();
        case 1:
            return std::make_unique<TFileHeadCom>();
        case 2:
            return std::make_unique<TFileHeadIMS>();
        case 3:
            return std::make_unique<TFileHeadRE>();
        case 4:
            return std::make_unique<TFileHeadRPN>();
        default:
            // An unknown number still yields an object, a plain record header given that number,
            // whereas the display factories below return nullptr.
            return std::make_unique<TFileHeadRecord>(format);
    }
}

TFileHeadRecord* ProgramFormatHead(int32_t format) {
    return dynamic_cast<TFileHeadRecord*>(RecordFormatHead(format));
}

std::unique_ptr<TPoleGraph> NewRecordDisplay(int32_t format, IPoleGraphHost* host) {
    switch (format) {
        case 0:
            return std::make_unique<TPoleTxt>(host);
        case 1:
            return std::make_unique<TPoleCom>(host);
        case 2:
            return std::make_unique<TPoleIMS>(host);
        case 3:
            return std::make_unique<TPoleRE>(host);
        case 4:
            return std::make_unique<TPoleRPN>(host);
        default:
            return nullptr;
    }
}

std::unique_ptr<TPoleGraph> NewHodographDisplay(int32_t format, int32_t subKind,
                                                IPoleGraphHost* host) {
    switch (format) {
        case 0:
            return std::make_unique<TPoleTxtGod>(host, subKind);
        case 1:
            return std::make_unique<TPoleComGod>(host, subKind);
        case 2:
            return std::make_unique<TPoleIMSGod>(host, subKind);
        case 3:
            return std::make_unique<TPoleREGod>(host, subKind);
        default:
            return nullptr;  // tap-changer records have no hodograph
    }
}
