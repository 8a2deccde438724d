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
/// before it fires a timer; bytes that have not arrived by then are taken as lost. 5000
/// unless set.
int ArrivalLimitMs();
void SetArrivalLimitMs(int ms);
