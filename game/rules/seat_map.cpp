/*
 * Maps server chairs to view positions relative to the own chair the application reports, stepping
 * chairs modulo the player count, while opposite always steps two in a ring of four. With three
 * players the view walks skip the opposite view. Table-pane size, sound and pane lookups are
 * forwarded to the application services, giving 0 or null when there are none.
 */
#include "game/rules/seat_map.h"

#include "engine/core/app_services.h"

CMJSeatMap::CMJSeatMap() = default;

CMJSeatMap::~CMJSeatMap() = default;

void CMJSeatMap::SetPlayerCount(int count) {
    // Counts outside 1..4 are ignored, so the modulo walks never divide by zero.
    if (count >= 1 && count <= kMaxSeatMapPlayers) m_playerCount = count;
}

int CMJSeatMap::OwnChair() const {
    AppServices* app = GetAppServices();
    return app ? app->GetMyChair() : -1;
}

int CMJSeatMap::NextChair(int chair) const { return (chair + 1) % m_playerCount; }

// Adding m_playerCount keeps the result non-negative: with three players PrevChair(0) is 2 and
// NextChair(2) is 0.
int CMJSeatMap::PrevChair(int chair) const { return (m_playerCount + chair - 1) % m_playerCount; }

int CMJSeatMap::OppositeChair(int chair) const { return (chair + 2) % 4; }

int CMJSeatMap::ViewOfChair(int chair) const {
    const int own = OwnChair();
    // Next and previous are tried before opposite, so with three players and own chair 0, chair 2
    // is the previous view.
    if (chair == own) return kViewOwn;
    if (chair == NextChair(own)) return kViewNext;
    if (chair == PrevChair(own)) return kViewPrev;
    if (chair == OppositeChair(own)) return kViewOpposite;
    return -1;
}

int CMJSeatMap::ChairOfView(int view) const {
    const int own = OwnChair();
    switch (view) {
        case kViewOwn:
            return own;
        case kViewNext:
            return NextChair(own);
        case kViewOpposite:
            return OppositeChair(own);
        case kViewPrev:
            return PrevChair(own);
        default:
            return -1;
    }
}

int CMJSeatMap::NextView(int view) const {
    // With three players the next and previous views are neighbours, so NextView(0) is 2;
    // otherwise NextView(3) wraps to 0.
    if (m_playerCount == 3 && view == kViewNext) return kViewPrev;
    return (view + 1) % 4;
}

int CMJSeatMap::PrevView(int view) const {
    if (m_playerCount == 3 && view == kViewPrev) return kViewNext;
    return (view + 3) % 4;
}

int CMJSeatMap::OppositeView(int view) const { return (view + 2) % 4; }

void CMJSeatMap::GetSideViews(int view, int* a, int* b) const {
    // Rows by view: four players, then three players.
    static const int kFour[kViewCount][2] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
    static const int kThree[kViewCount][2] = {{2, 3}, {0, 2}, {0, 3}, {0, 2}};
    *a = -1;
    *b = -1;
    // Out-of-range views and player counts other than 3 or 4 leave both at -1.
    if (view < 0 || view >= kViewCount) return;
    if (m_playerCount == 4) {
        *a = kFour[view][0];
        *b = kFour[view][1];
    } else if (m_playerCount == 3) {
        *a = kThree[view][0];
        *b = kThree[view][1];
    }
}

void CMJSeatMap::GetOtherViews(int view, int* a, int* b) const {
    static const int kOthers[3][2] = {{2, 1}, {0, 2}, {0, 1}};
    *a = -1;
    *b = -1;
    // Only views 0..2 are listed; the own view gives -1, -1.
    if (view < 0 || view > 2) return;
    *a = kOthers[view][0];
    *b = kOthers[view][1];
    if (m_playerCount == 3 && *a == kViewOpposite) {
        *a = *b;
        *b = kViewOpposite;
    }
}

int CMJSeatMap::GetTableViewWidth() const {
    AppServices* app = GetAppServices();
    return app ? app->GetTableViewWidth() : 0;
}

int CMJSeatMap::GetTableViewHeight() const {
    AppServices* app = GetAppServices();
    return app ? app->GetTableViewHeight() : 0;
}

void CMJSeatMap::PlayResourceSound(int resourceId, unsigned flags) {
    if (AppServices* app = GetAppServices()) app->PlayResourceSound(resourceId, flags);
}

TableHostPane* GetTableViewWnd() {
    AppServices* app = GetAppServices();
    return app ? app->GetTableView() : nullptr;
}
