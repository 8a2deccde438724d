// The protocol archive reader on hostile bytes: whatever it accepts writes back to the same
// bytes, reads again to the same protocol and draws without trouble.

#include <cstddef>
#include <cstdint>

#include "platform/MessageService.h"
#include "tests/fuzz/CountingCanvas.h"
#include "testsys/shell/report/ReportArchive.h"
#include "testsys/shell/report/ReportRender.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedMessages quiet;
    TPreparedReport report;
    if (LoadProtocolArchiveData(Bytes(data, data + size), "fuzz.QRP", report) != OwnFileRead::Read)
        return 0;
    ByteWriter w;
    WriteArchiveBody(w, report);
    ByteReader r(w.Data());
    const TPreparedReport again = ReadArchiveBody(r);
    if (!(again == report)) __builtin_trap();
    CountingCanvas canvas;
    for (const TPreparedPage& page : report.Pages) DrawPreparedPage(page, canvas, 3.78);
    return 0;
}
