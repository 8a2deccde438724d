/*
 * Downloads the tap-changer flash: opens the port, waits for ready, collects the pages in memory,
 * closes the port and only then writes the file. Once the port is open, failures clear ok instead
 * of returning, so that those paths reach the close too.
 */
#include "oscillograph/flash/FlashRPN.h"

#include <utility>

#include "oscillograph/flash/DataFlashLink.h"
#include "oscillograph/flash/FlashCommands.h"
#include "oscillograph/flash/FlashPages.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"

namespace {

constexpr const char* kNotReadyText = "Регистратор РПН не сообщает о готовности.";
constexpr const char* kPortFailedText = "Обмен через параллельный порт прерван";

}  // namespace

TFlashRPN::TFlashRPN(ParallelPort& port, IFlashProgress& gauge, std::string fileName)
    : FileName(std::move(fileName)), port_(port), gauge_(gauge), link_(port) {}

bool TFlashRPN::Download() {
    Error.clear();
    if (!OpenPortDriver(port_)) return false;
    bool ok = link_.RpnCheckReady();
    // RpnCheckReady is false for a failed port as well as for a silent recorder; PortFailed tells
    // them apart.
    if (!ok)
        Error = link_.PortFailed() ? std::string(kPortFailedText) + " (" + port_.Name() + ")."
                                   : kNotReadyText;
    ByteWriter words;
    if (ok) {
        gauge_.Show({});
        gauge_.SetMax(kLastPage);
        words.Reserve(size_t(kLastPage + 1) * TRpnLink::kPageWords * 2);
    }
    for (int p = 0; ok && p <= kLastPage; ++p) {
        gauge_.SetPosition(p);
        link_.RpnPageNumber = static_cast<uint16_t>(p);
        link_.RpnReadPage();
        FlashKeepAlive();
        // The port is tested first, so its failure is reported even if the user cancelled too. The
        // page appended below is then discarded with the rest.
        if (link_.PortFailed()) {
            Error = std::string(kPortFailedText) + " (" + port_.Name() + ").";
            ok = false;
        } else if (gauge_.Aborted()) {
            ok = false;
        }
        AppendTapChangerPage(words, link_.RpnPageBuffer);
    }
    ClosePortDriver(port_);
    if (!ok) return false;
    try {
        WriteFileAtomic(FileName, words.Data());
    } catch (const std::exception& e) {
        Error = CannotWriteText(FileName, e);
        return false;
    }
    return true;
}
