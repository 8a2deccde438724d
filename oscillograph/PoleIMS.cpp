/*
 * Binds ZIRIZI headers to the record displays under format code 2, and gives the hodograph its own
 * value scaling and an empty display for .A32 records.
 */
#include "oscillograph/PoleIMS.h"

namespace {

const TFileHeadIMS& HeadOrProgramWide(const TFileHeadIMS* head) {
    static const TFileHeadIMS empty;
    if (head) return *head;
    return FileHeadIMS ? *FileHeadIMS : empty;
}

}  // namespace

TPoleIMS::TPoleIMS(IPoleGraphHost* host, const TFileHeadIMS* head)
    : TPoleRecord(host, 2, HeadOrProgramWide(head)) {}

TPoleIMSGod::TPoleIMSGod(IPoleGraphHost* host, int32_t subKind, const TFileHeadIMS* head)
    : TPoleRecordGod(host, 2, subKind, HeadOrProgramWide(head)) {}

void TPoleIMSGod::LoadData() {
    // The base LoadData, which would clear the windows, is not reached on this path, so they are
    // cleared here.
    if (static_cast<const TFileHeadIMS&>(*Head).Variant == TZiriziKind::A32) {
        ClearWindows();
        return;
    }
    TPoleRecordGod::LoadData();
}

void TPoleIMSGod::LocusValues(const TRecord& record, size_t i, MasReal& values) const {
    const auto& head = static_cast<const TFileHeadIMS&>(*Head);
    if (i >= head.Signals.size()) {  // a binary input
        TPoleRecordGod::LocusValues(record, i, values);
        return;
    }
    const TSignal& s = head.Signals[i];
    // The offset is 0 in both cases: with K1 = 2 and no .FLS scaling, a stored 10 becomes 20.
    const double a = head.Variant == TZiriziKind::Fls
                         ? ZiriziMultiplier(s.MultiplierCode) * s.K1 / 28431.96 / 1.05
                         : s.K1;
    record.Columns[i].ValuesInto(values, a, 0);
}
