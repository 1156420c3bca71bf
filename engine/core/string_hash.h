// String hashes that make resource ids and type keys.
#pragma once

// RS hash over signed bytes, 31 bits.
int HashRS(const char* text);
// JS hash over signed bytes, 31 bits.
int HashJS(const char* text);
// BKDR hash (seed 31) over unsigned bytes, all 32 bits.
int HashBKDR(const char* text);
