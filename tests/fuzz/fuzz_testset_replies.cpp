// The reader of the test set's replies on hostile bytes: any portions, given-up partial
// frames, every decoded reply read back.

#include <cstddef>
#include <cstdint>

#include "testsys/shell/link/TestSetReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestSetReplyReader reader;
    size_t i = 0;
    while (i < size) {
        // The first byte of each portion sets its length; a zero gives up a partial frame.
        const size_t n = data[i] & 0x3F;
        ++i;
        if (n == 0) {
            reader.Expire();
            continue;
        }
        const size_t take = n < size - i ? n : size - i;
        reader.Feed(data + i, take);
        i += take;
        TTestSetReply reply;
        while (reader.Next(reply)) {
            const Bytes again = EncodeReply(reply);
            if (again.size() < ReplyOverhead || again.size() > ReplyMaxPayload + ReplyOverhead)
                __builtin_trap();
        }
    }
    while (reader.HasPartialFrame()) reader.Expire();
    return 0;
}
