#pragma once
// Bytes in flight on pseudo-terminals, for tests on virtual time.
//
// Bytes written to a pseudo-terminal arrive at its other end after a real delay that grows
// with the machine's load. Code that writes to or reads from a descriptor reports it here;
// while a VirtualEventLoop exists, bytes sent towards an end it watches count as in flight
// until they are read there, and before it fires a timer the loop lets them arrive and hands
// them to the watcher (waiting in real time while they keep coming, until none has come for
// ArrivalLimitMs), so that virtual time never outruns the line. Descriptors that are not
// pseudo-terminals, and every call while no virtual loop exists, cost nothing.

#include <cstddef>
#include <functional>
#include <string>

void NoteBytesSent(int fd, size_t count);
void NoteBytesReceived(int fd, size_t count);
/// The input of fd was emptied, or fd was opened afresh: nothing is in flight towards it.
void NoteInputFlushed(int fd);
/// The output of fd was emptied: what it sent that had not reached the other end's input is
/// gone, so that only what lies unread there is still on its way.
void NoteOutputFlushed(int fd);
/// Bytes sent towards fd that have not arrived there yet (neither read nor waiting to be read).
size_t BytesInFlightTowards(int fd);

/// Real time, ms, that a virtual loop waits for bytes in flight with none of them arriving
/// before it fires a timer: far longer than any load delays a terminal, so that a line silent
/// this long has a peer that hangs. Only the loop's own looking for them counts: the time its
/// handlers take (a run of the loop inside one included) is no line's. The hung-line handler
/// hears of it, then the bytes are taken as lost. 60000 unless set.
int ArrivalLimitMs();
void SetArrivalLimitMs(int ms);

/// Hears of a terminal that delivered none of its bytes in flight within the arrival limit;
/// `what` names the terminal, its side and the bytes. The test programs fail the test there
/// and then. Without a handler (an empty one) the note goes to the standard error output.
/// Returns the handler it replaces.
using HungLineHandler = std::function<void(const std::string& what)>;
HungLineHandler SetHungLineHandler(HungLineHandler handler);
