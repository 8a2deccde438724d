/*
 * Adds the recorder's own fields of a ZIRIZI record to the common header: TakeHeader fills them
 * from the format-specific part of the reader's record, and Assign carries them to another header.
 */
#include "oscillograph/FileHeadIMS.h"

TFileHeadIMS* FileHeadIMS = nullptr;

TFileHeadIMS::TFileHeadIMS() : TFileHeadRecord(2) {}

void TFileHeadIMS::Assign(const TFileHeadGraph& Source) {
    TFileHeadRecord::Assign(Source);
    const auto* s = dynamic_cast<const TFileHeadIMS*>(&Source);
    if (!s || s == this) return;
    Variant = s->Variant;
    BlockCount = s->BlockCount;
    SampleCountA32 = s->SampleCountA32;
    SamplesPerBlock64 = s->SamplesPerBlock64;
    TriggerSource = s->TriggerSource;
    Stamp = s->Stamp;
    TriggerTime = s->TriggerTime;
    Signals = s->Signals;
    Inputs = s->Inputs;
    Config = s->Config;
}

void TFileHeadIMS::TakeHeader(const TRecord& info) {
    // Has to come first: it rebuilds Channels with every window at 1, which the loop below then
    // changes for the binary inputs.
    TFileHeadRecord::TakeHeader(info);
    for (TData& d : Channels)
        if (d.Kind == 1) d.Window = 2;
    // Stands in when the record has no ZIRIZI part, so that default values replace those of the
    // record read before.
    static const TZiriziInfo none;
    const auto* p = dynamic_cast<const TZiriziInfo*>(info.FormatInfo.get());
    const TZiriziInfo* z = p ? p : &none;
    Variant = z->Variant;
    BlockCount = z->BlockCount;
    SampleCountA32 = z->SampleCountA32;
    SamplesPerBlock64 = z->SamplesPerBlock64;
    TriggerSource = z->TriggerSource;
    Stamp = z->Stamp;
    TriggerTime = z->TriggerTime;
    Signals = z->Signals;
    Inputs = z->Inputs;
    Config = z->Config;
}
