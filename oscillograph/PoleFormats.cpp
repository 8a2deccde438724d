/*
 * Constructors that pair each format's code (0 for text, 3 for RE, 4 for tap-changer) with the
 * header to copy; loading is left to the base classes.
 */
#include "oscillograph/PoleFormats.h"

namespace {

/// The header given, else the format's program-wide one, else an empty one.
template <class THead>
const THead& HeadOr(const THead* head, const THead* programWide) {
    // Static, since a reference to it leaves the function; the base constructor then copies from
    // it with Assign.
    static const THead empty;
    if (head) return *head;
    return programWide ? *programWide : empty;
}

}  // namespace

TPoleTxt::TPoleTxt(IPoleGraphHost* host, const TFileHeadTxt* head)
    : TPoleRecord(host, 0, HeadOr(head, FileHeadTxt)) {}

TPoleTxtGod::TPoleTxtGod(IPoleGraphHost* host, int32_t subKind, const TFileHeadTxt* head)
    : TPoleRecordGod(host, 0, subKind, HeadOr(head, FileHeadTxt)) {}

TPoleRE::TPoleRE(IPoleGraphHost* host, const TFileHeadRE* head)
    : TPoleRecord(host, 3, HeadOr(head, FileHeadRE)) {}

TPoleREGod::TPoleREGod(IPoleGraphHost* host, int32_t subKind, const TFileHeadRE* head)
    : TPoleRecordGod(host, 3, subKind, HeadOr(head, FileHeadRE)) {}

TPoleRPN::TPoleRPN(IPoleGraphHost* host, const TFileHeadRPN* head)
    : TPoleRecord(host, 4, HeadOr(head, FileHeadRPN)) {}
