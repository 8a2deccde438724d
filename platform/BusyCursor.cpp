/*
 * Counts open scopes in one shared depth and calls the handler only when it leaves 0 or comes back
 * to it.
 */
#include "platform/BusyCursor.h"

namespace {
std::function<void(bool)>& Handler() {
    static std::function<void(bool)> handler;
    return handler;
}
int depth = 0;
}  // namespace

BusyCursor::BusyCursor() {
    if (depth++ == 0 && Handler()) Handler()(true);
}

BusyCursor::~BusyCursor() {
    if (--depth == 0 && Handler()) Handler()(false);
}

void BusyCursor::SetHandler(std::function<void(bool)> handler) {
    Handler() = std::move(handler);
}

int BusyCursor::Depth() {
    return depth;
}
