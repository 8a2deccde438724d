/*
 * Hands control to the application loop so pending events run mid-download.
 */
#include "oscillograph/flash/FlashProgress.h"

#include "platform/EventLoop.h"

void FlashKeepAlive() {
    AppLoop().ProcessPending();
}
