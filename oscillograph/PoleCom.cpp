/*
 * Builds the COMTRADE displays on the header passed in or, without one, on the program-wide
 * header.
 */
#include "oscillograph/PoleCom.h"

#include <memory>

namespace {

const TFileHeadCom& HeadOrProgramWide(const TFileHeadCom* head) {
    // Static because a reference to it is returned; it serves while FileHeadCom is still null.
    static const TFileHeadCom empty;
    if (head) return *head;
    return FileHeadCom ? *FileHeadCom : empty;
}

}  // namespace

TPoleCom::TPoleCom(IPoleGraphHost* host, const TFileHeadCom* head)
    : TPoleRecord(host, 1, HeadOrProgramWide(head)) {}

TPoleComGod::TPoleComGod(IPoleGraphHost* host, int32_t subKind, const TFileHeadCom* head)
    : TPoleRecordGod(host, 1, subKind, HeadOrProgramWide(head)) {}
