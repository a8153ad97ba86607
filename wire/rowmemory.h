#pragma once

#include <QtGlobal>

namespace zq::wire
{

// Makes room in one step for about `bytes` of row values about to be decoded or copied, so
// that a big result does not grow the process's memory a row at a time. Fresh memory is
// costly the first time it is touched (one fault per 4 KB page, and faults are slow on
// virtual machines); this takes it from the system in large, huge-page backed pieces that the
// allocator then hands out, and keeps them for the next result once the rows are freed.
// Acts only on the thread that started the program (the client's window thread) with the
// GNU C library on Linux; elsewhere it does nothing.
// The pages are faulted in beside the caller, on a short-lived thread, while the caller goes
// on waiting for and decoding the rows.
void reserveRowMemory(qsizetype bytes);
// Waits until the room made so far is faulted in (for tests and measurements).
void awaitRowMemory();

} // namespace zq::wire
