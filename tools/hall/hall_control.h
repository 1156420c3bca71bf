// What a test uses to drive the hall stand-in.
#pragma once
#include <windows.h>

// WM_COPYDATA code of a control command: the text "start", "looker UID CHAIR",
// "left UID CHAIR", "details UID CHAIR", "random CODE COUNT SEED" (COUNT
// records of random bytes, not enciphered, with that code), "code13" or
// "vanish".
constexpr ULONG_PTR kControlCode = 0x4C4C4148;  // "HALL"
constexpr char kHallStandInClass[] = "MrlkHallStandIn";
// Environment of the probe client: its log file and the game INI with the keys.
constexpr char kProbeLogVariable[] = "MRLK_PROBE_LOG";
constexpr char kProbeIniVariable[] = "MRLK_PROBE_INI";
