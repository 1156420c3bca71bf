// Records of the table scene: the tile places of the table, the pool
// entries that bind sprites to them, the claim options of the operation
// buttons, the hand drag and the turn-clock state.
#pragma once

#include <cstdint>

// Record kinds: how a tile place is addressed and how a binding is kept.
const int kRecordWall = 1;
const int kRecordStanding = 2;  // a standing hand tile
const int kRecordLaid = 3;      // any other hand place (a meld tile)
const int kRecordShown = 4;
const int kRecordDiscard = 5;
const int kRecordBigTile = 6;
// The same numbers name the parts of a table refresh; this one the whole table.
const int kRefreshWholeTable = 100;

// Sizes of the record arrays.
const int kSceneViews = 4;
const int kWallRecords = 168;
const int kHandRecords = 32;     // per view position
const int kDiscardRecords = 36;  // per view position
const int kShownRecords = 36;    // per view position
const int kTableRecordCount =
    kWallRecords + kSceneViews * (kHandRecords + kDiscardRecords + kShownRecords + 1);
static_assert(kTableRecordCount == 588, "the table has 588 tile places");

// kFaceDownTile: the TileId of a face-down tile whose face is unknown.
#include "game/rules/tile_rules.h"

// One tile place of the table.
struct TileRecord {
    int Face;  // TileId; kFaceDownTile when unknown
    int X;     // place, relative to the area of its kind and view
    int Y;
    int nFace;        // 0 face down, 1 face up, 2 standing
    int Orientation;  // view position whose picture sheet draws the tile
    int Standing;     // 1 for a standing hand tile
    int Raised;       // chosen in a choice, stays raised
    int InUse;        // the place holds a tile
    int Locked;       // may not be chosen, dragged or discarded
    int MeldMark;     // 0 loose, 1 碰, 2 added kong, 3 吃, 6 declared set
    int View;         // view position of the seat
    int JokerMark;
    int nObject;  // bound EntitySlot, 0 when not bound
    int Z;        // z order of the tile's sprite
};
static_assert(sizeof(TileRecord) == 14 * sizeof(int), "a tile record is 14 ints");

// MeldMark values.
const int kMeldPeng = 1;
const int kMeldAddedKong = 2;
const int kMeldChi = 3;
const int kMeldDeclared = 6;

// Pools of the sprite scene.
const int kEntityPoolSize = 337;  // slots 0..336; slot 0 is never handed out
const int kControlPoolSize = 31;  // controls 1..31
const int kUnboundTile = 200;     // tile copy of a slot after an unbinding
const int kNeverBoundTile = -1;   // tile copy of a slot never bound

// One entry of the entity pool: a tile sprite and the record it shows.
struct EntitySlot {
    uint32_t spriteId;  // the tile sprite, by entity id
    int kind;           // record kind of the bound record, 0 when free
    int view;
    int index;
    int face;      // copy of nFace
    int sheet;     // copy of Orientation
    int tile;      // copy of Face
    int locked;    // copy of Locked
    int control;   // control pool number, 0 when none
    int selected;  // copy of Raised
};

// Operation buttons and their claim options.
const int kClaimOptionCount = 9;  // button numbers 0..8
const int kClaimCandidates = 32;
const int kClaimPeng = 1;
const int kClaimKong = 2;
const int kClaimChi = 3;
const int kClaimHu = 4;
const int kClaimPass = 5;
const int kClaimShao = 6;
const int kClaimTan = 7;

struct ClaimOption {
    int chair;                         // seat whose tile can be claimed
    int tile;                          // TileId to claim
    int count;                         // candidate tiles
    int candidates[kClaimCandidates];  // own tiles that complete the claim
    int enabled;                       // the button is offered
    int kongType;                      // 胡 only: 1 kong of a discard, 2 added kong
};

// The own hand tile being dragged (9 ints).
struct DragState {
    int Face;
    int JokerMark;
    int Index;  // -1 after a completed move
    int Dragging;
    int GrabDx;
    int SavedZ;
    int reserved[3];
};
static_assert(sizeof(DragState) == 9 * sizeof(int), "the drag state is 9 ints");

// Wait states of the turn clock: what the own seat is choosing or awaiting.
const int kWaitNone = 0;
const int kWaitPeng = 1;
const int kWaitKong = 2;
const int kWaitChi = 3;
const int kWaitHu = 4;
const int kWaitShao = 6;
const int kWaitTan = 7;

// Clock positions: 2p points at view position p.
const int kClockPositions = 8;
const int kClockAtOwnSeat = 6;

struct TurnClockState {
    int visible;
    int warning;
    int countdown;
    int nPointTo;    // clock position 0..7
    int shownFrame;  // hand picture shown, 0..7
    int waitState;
};
