// What a long run must keep true of Field, checked from outside: every float of the run's
// records finite, every pool, queue and ring within its capacity; and the process's resident
// memory. Pure apart from reading /proc.
#pragma once

#include "app/field.h"

#include <cstddef>
#include <cstdint>

// True if every float and double of Field's records is finite, every record walked through its
// member list (the scene-audio observer and what the host decides included), and with `heap` also
// the eyes in use and the soil's cells and loose volume. Otherwise false with the first
// offender's path in `where` (e.g. "mud.slots[3].wounds.removedVolume").
bool SoakFinite(const Field &field, bool heap, char *where, size_t size);
// True if every count, index and cursor lies within its record's capacity: each integer whose
// member list gives it a range (the creature pool and its death queue, the creatures' links and
// states, the meteor and blade queues, the cut segments, the drone's impact ring, the bosses and
// rollers of the campaign, the held keys, the observer's channels and backlog), then what depends
// on another member: the campaign's level and phase, the six keys each bound once, the hearts,
// the eyes' storage, the shop's levels. Otherwise false with the first offender named in `what`
// ("mud.slots[3].holder = 48 outside -1..47").
bool SoakWithinCapacity(const Field &field, char *what, size_t size);
// The resident set of this process in bytes (/proc/self/statm); 0 where it cannot be read.
uint64_t SoakResidentBytes();
