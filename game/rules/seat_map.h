// Chairs (as the server numbers them) and view positions around the table
// (drawn from the own chair's point of view), and the walks around it.
#pragma once

class TableHostPane;

// View positions.
const int kViewNext = 0;      // the next chair
const int kViewOpposite = 1;  // the opposite chair; empty with three players
const int kViewPrev = 2;      // the previous chair
const int kViewOwn = 3;       // the own (or watched) seat, bottom of the table
const int kViewCount = 4;

const int kMaxSeatMapPlayers = 4;

// The base of the seat plates, the game profile and the table scene, each
// with its own counts.
class CMJSeatMap {
public:
    CMJSeatMap();
    virtual ~CMJSeatMap();

    // The two views beside `view` (-1, -1 for a view without neighbours).
    virtual void GetSideViews(int view, int* a, int* b) const;
    // The two seated views other than `view` (-1, -1 for a view not listed).
    virtual void GetOtherViews(int view, int* a, int* b) const;
    virtual int ChairOfView(int view) const;
    virtual int PrevView(int view) const;
    virtual int NextView(int view) const;
    virtual int OppositeView(int view) const;
    virtual int ViewOfChair(int chair) const;
    virtual int PrevChair(int chair) const;
    virtual int NextChair(int chair) const;
    virtual int OppositeChair(int chair) const;
    // Client size of the table pane in pixels (0 without a main frame).
    virtual int GetTableViewWidth() const;
    virtual int GetTableViewHeight() const;
    // Plays one of the program's "sound" resources through the application.
    virtual void PlayResourceSound(int resourceId, unsigned flags);

    int GetPlayerCount() const { return m_playerCount; }
    // Counts outside 1..kMaxSeatMapPlayers are ignored (the walks divide by it).
    void SetPlayerCount(int count);
    // The seat-layout count; no walk reads it.
    int GetSecondCount() const { return m_secondCount; }
    void SetSecondCount(int count) { m_secondCount = count; }
    // The operate style; the profile's pane sizes read it.
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    int GetTableViewStyle() const { return m_tableViewStyle; }
    void SetTableViewStyle(int style) { m_tableViewStyle = style; }

protected:
    // The own chair from the application, -1 before the command line is read.
    int OwnChair() const;

private:
    int m_playerCount = 4;
    int m_secondCount = 4;
    int m_mode = 1;
    int m_tableViewStyle = 0;
};

// The table pane of the main frame, or null while there is none.
TableHostPane* GetTableViewWnd();
