// Scene events of the own and looked-at hand tiles' controls.
#pragma once

const int kEventLookerTileEnter = 210011;
const int kEventLookerTileLeave = 210012;
const int kEventTileEnter = 210013;
const int kEventTileLeave = 210014;
const int kEventTileClickPengWait = 210015;
const int kEventTileClickKong = 210016;
const int kEventTileClickChi = 210017;
const int kEventTileClickDiscard = 210018;
const int kEventTileDragStart = 210019;
const int kEventTileDragMove = 210020;
const int kEventTileDragDrop = 210021;
const int kEventTileClickShao = 210067;
const int kEventTileClickTan = 210068;

// Scheduled events of the deal, the flower round and the own kongs.
const int kEventDealStart = 210002;
const int kEventDealStep = 210003;
const int kEventFlowerRound = 210004;
const int kEventShownRowStep = 210005;
const int kEventFlowerRoundDone = 210006;
const int kEventKongReplacement = 210007;
// The end of the own drawn tile's flight, the own discard, the joker highlight.
const int kEventOwnDrawLanded = 210056;
const int kEventOwnDiscardShown = 210057;
const int kEventJokerHighlightDone = 210060;
// The start of the 摊风 phase, after the flower round.
const int kEventTanFengStart = 210078;

// Mouse event slots of a control.
const int kMouseSlotEnter = 2;
const int kMouseSlotLeave = 3;
const int kMouseSlotLeftDown = 4;
const int kMouseSlotLeftUp = 5;
const int kMouseSlotRightDown = 6;
const int kMouseSlotRightUp = 7;
const int kMouseSlotClick = 8;
const int kMouseSlotRightDrag = 11;

// The engine's screen-wide control: the mouse left an entity.
const int kEventMouseLeftEntity = 210052;
// One step of the clock hand's turn; data: a copy of its frame list.
const int kEventClockHandStep = 210040;
// The end of the sort sweep's move.
const int kEventSortSweepDone = 210058;

// Id ranges of the scene's event handlers, tested in this order.
const int kMiscEventFirst = 210039, kMiscEventLast = 210061;
const int kButtonEventFirst = 210023, kButtonEventLast = 210038;
const int kScheduledEventFirst = 210001, kScheduledEventLast = 210009;
const int kTileEventFirst = 210010, kTileEventLast = 210022;

// Buttons of the table.
const int kEventStartButton = 210023;
const int kEventSeeHandButton = 210024;
const int kEventChiButton = 210025;
const int kEventPengButton = 210026;
const int kEventGangButton = 210027;
const int kEventHuButton = 210028;
const int kEventPassButton = 210029;
const int kEventMusicButton = 210030;
const int kEventSkinButton = 210031;
const int kEventSortButton = 210032;
const int kEventAutoPlayButton = 210033;
// The screen-wide control while auto-play is on: click, right button down.
const int kEventAutoPlayClick = 210034;
const int kEventAutoPlayRightDown = 210035;
// The mouse enters an enabled operation or icon button.
const int kEventButtonEnter = 210036;
const int kEventScreenshotButton = 210037;
// The 韶 and 摊 buttons.
const int kEventShaoButton = 210065;
const int kEventTanButton = 210066;
// The system bar's frame: the mouse enters, leaves.
const int kEventSystemBarEnter = 210050;
const int kEventSystemBarLeave = 210051;
// The end of the system bar's slide out: its arrow shows.
const int kEventSystemBarOut = 210041;
// A system button's tip: show (data: the caption, kept by the button), hide.
const int kEventShowTip = 210053;
const int kEventHideTip = 210054;

// The volume panel: knob drags, the panel's click, press and release, the
// knobs' presses and releases.
const int kEventVolumeFirst = 210069;
const int kEventSoundKnobDrag = 210069;
const int kEventMusicKnobDrag = 210070;
const int kEventVolumeClick = 210071;
const int kEventVolumePress = 210072;
const int kEventVolumeRelease = 210073;
const int kEventSoundKnobPress = 210074;
const int kEventMusicKnobPress = 210075;
const int kEventSoundKnobRelease = 210076;
const int kEventMusicKnobRelease = 210077;
const int kEventVolumeLast = 210077;

// The end of the dice: the deal starts.
const int kEventDiceDone = 210002;
