// A meld as the reactions, the own kongs and the restore of a running round
// hand it to the meld layouts: little-endian ints by byte offset.
#pragma once

#include <cstddef>
#include <cstdint>

const size_t kMeldSourceOffset = 16;       // chair the claimed tile came from
const size_t kMeldTileOffset = 20;         // tiles A, B, C, D
const size_t kMeldReplacementOffset = 40;  // drawn after a kong
// Least bytes of a 吃 or 碰 record (through tile C) and of a kong record.
const size_t kRunMeldBytes = 32;
const size_t kKongMeldBytes = 44;

struct MeldRecord {
    int source;
    int a, b, c, d;
    int replacement;
};

// A 吃 or 碰 record: D and the replacement are -1.
MeldRecord ReadRunMeld(const uint8_t* body);
MeldRecord ReadKongMeld(const uint8_t* body);
