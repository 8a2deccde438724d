/*
 * Carries the times and channel coefficients of a COMTRADE record from the reader's result into
 * the header, and from one header to another.
 */
#include "oscillograph/FileHeadCom.h"

TFileHeadCom* FileHeadCom = nullptr;

TFileHeadCom::TFileHeadCom() : TFileHeadRecord(1) {}

void TFileHeadCom::Assign(const TFileHeadGraph& Source) {
    TFileHeadRecord::Assign(Source);
    if (const auto* s = dynamic_cast<const TFileHeadCom*>(&Source); s && s != this) {
        StartTime = s->StartTime;
        TriggerTime = s->TriggerTime;
        Koef = s->Koef;
    }
}

void TFileHeadCom::TakeHeader(const TRecord& info) {
    TFileHeadRecord::TakeHeader(info);
    // Seconds of the day become a fraction of a day: 43200 s gives 0.5, noon.
    StartTime = info.StartTime / 86400.0;
    TriggerTime = info.TriggerTime / 86400.0;
    Koef.clear();
    Koef.reserve(info.Channels.size());
    for (const TRecordChannel& c : info.Channels) Koef.push_back({c.A, c.B});
}
