// Button frames: the row's geometry from the frame pieces, places and their
// range checks, resizing, and the hover fade in and out.
#include "tests/engine/button_test_fixture.h"

namespace {

constexpr int kLeftW = 10, kRightW = 12, kMiddleW = 40, kPieceH = 30;

class ButtonFrameTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        pieces[0] = {0, 0, 0, kLeftW, kPieceH, nullptr};
        pieces[1] = {0, 0, 0, kRightW, kPieceH, nullptr};
        pieces[2] = {0, 0, 0, kMiddleW, kPieceH, nullptr};
        skin = {pieces, {0, 0}, 0};
    }
    AdvancedButton* NewButton(int* destroyed) {
        return Plain(new Poisoned<AdvancedButton>(destroyed), 700, -100, -100, 30, 20);
    }

    EngineSystem::FrameRect pieces[kFrameSkinPieces];
    FrameSkin skin;
};

TEST_F(ButtonFrameTest, PiecesAndPlacesLineUpFromTheLeftEdge) {
    BUTTONFRAME* frame = scene.CreateButtonFrame(3, &skin);
    ASSERT_NE(frame->GetRoot(), nullptr);
    EXPECT_EQ(frame->GetRoot()->GetLayer(), kModalLayer);
    EXPECT_EQ(frame->GetWidth(), 3 * kMiddleW + kRightW + kLeftW);  // 142
    EXPECT_EQ(frame->GetHeight(), kPieceH);
    ASSERT_EQ(frame->GetPieceCount(), 5);

    frame->MoveTo(100, 50);
    frame->LayoutPieces();
    // Running edge from 100 - (142 + 1) / 2 = 29.
    EXPECT_EQ(frame->GetPiece(0)->GetX(), 34);
    EXPECT_EQ(frame->GetPiece(1)->GetX(), 165);
    const int dx[] = {-41, -1, 39};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(frame->GetPlace(k)->dx, dx[k]);
        EXPECT_EQ(frame->GetPiece(2 + k)->GetX(), 100 + dx[k]);
        EXPECT_EQ(frame->GetPiece(2 + k)->GetY(), 50);
    }

    // A button in place 1 sits at the place, above the root, and follows it.
    int destroyed = 0;
    AdvancedButton* b = NewButton(&destroyed);
    EXPECT_EQ(frame->OnButton(1, b->GetOwnControl()), nullptr);
    Entity* plane = b->GetPlane();
    EXPECT_EQ(plane->GetX(), 99);
    EXPECT_EQ(plane->GetY(), 50);
    EXPECT_EQ(plane->GetZ(), frame->GetRoot()->GetZ() + 2);
    EXPECT_EQ(plane->GetParent(), frame->GetRoot());
    frame->MoveTo(200, 80);
    EXPECT_EQ(plane->GetX(), 199);
    EXPECT_EQ(plane->GetY(), 80);

    // The frame goes with its pieces and the buttons' entities, controls and objects.
    const size_t before = core->GetEntityCount();
    frame->Release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(core->GetEntityCount(), before - 7);  // root, 5 pieces, the button's plane
}

TEST_F(ButtonFrameTest, PlacesAreRangeCheckedAndResizeKeepsOrDeletes) {
    LogCapture log;
    BUTTONFRAME* frame = scene.CreateButtonFrame(3, &skin);
    int destroyed = 0;
    Control* c = NewButton(&destroyed)->GetOwnControl();
    EXPECT_EQ(frame->OnButton(3, c), nullptr);
    EXPECT_EQ(frame->GetButton(-1), nullptr);
    EXPECT_EQ(frame->OffButton(3), nullptr);
    EXPECT_EQ(log.Count("BUTTONFRAME::OnButton()错误,一个越界的请求"), 1);
    EXPECT_EQ(log.Count("BUTTONFRAME::GetButton错误,一个越界的请求"), 1);
    EXPECT_EQ(log.Count("BUTTONFRAME::OffButton()错误,一个越界的请求"), 1);
    EXPECT_EQ(frame->OnButton(0, c), nullptr);
    EXPECT_EQ(frame->OnButton(0, c), c);  // the same control again: no change
    EXPECT_EQ(frame->GetButton(0), c);
    EXPECT_EQ(frame->Resize(3, &skin, 1), -1);
    frame->Release();
    EXPECT_EQ(destroyed, 1);

    // Five filled places cut to three with mode 1: two controls deleted.
    BUTTONFRAME* five = scene.CreateButtonFrame(5, &skin);
    int gone[5] = {};
    int ids[5];
    for (int i = 0; i < 5; ++i) {
        ids[i] = NewButton(&gone[i])->GetControlId();
        five->OnButton(i, core->GetControl(ids[i]));
    }
    EXPECT_EQ(five->Resize(3, nullptr, 1), 2);
    EXPECT_EQ(five->GetPlaceCount(), 3);
    EXPECT_EQ(five->GetPieceCount(), 5);
    EXPECT_EQ(five->GetWidth(), 3 * kMiddleW + kRightW + kLeftW);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(five->GetButton(i), core->GetControl(ids[i]));
        EXPECT_EQ(gone[i], 0);
        EXPECT_EQ(core->GetControl(ids[i])->GetEntity()->GetParent(), five->GetRoot());
    }
    EXPECT_EQ(gone[3], 1);
    EXPECT_EQ(gone[4], 1);
    EXPECT_EQ(core->GetControl(ids[3]), nullptr);

    // A control deleted elsewhere reads as an empty place.
    core->DeleteControl(ids[0]);
    EXPECT_EQ(five->GetButton(0), nullptr);
    EXPECT_EQ(five->LayoutButtons(), 2);
}

TEST_F(ButtonFrameTest, HoverFadesInEnablingButtonsAndOutDisablingThem) {
    BUTTONFRAME* frame = scene.CreateButtonFrame(3, &skin);
    frame->AddStyle(FRAME_STYLE_HOVER_FADE | FRAME_STYLE_ENABLE_ON_SHOW);
    frame->SetEvent(MOUSE_EVENT_ENTER, MOUSE_EVENT_ENTER, frame->GetControlId());
    frame->SetEvent(MOUSE_EVENT_LEAVE, MOUSE_EVENT_LEAVE, frame->GetControlId());
    int destroyed = 0;
    Control* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = NewButton(&destroyed)->GetOwnControl();
        frame->OnButton(i, buttons[i]);
        buttons[i]->SetEnabled(0);
    }
    frame->MoveTo(160, 120);
    frame->Show();
    frame->SetAlpha(0.0);
    Frame();

    // Over the left piece (x 89 to 99): the root is the entity under the cursor.
    mouse->OnMouseMove(92, 120, 0);
    EXPECT_EQ(mouse->GetState().hoveredId, frame->GetRoot()->GetId());
    EXPECT_EQ(frame->IsInside(), 1);
    Frame(15);
    EXPECT_DOUBLE_EQ(frame->GetRoot()->GetAlpha(), 1.0);
    for (Control* c : buttons) {
        EXPECT_EQ(c->IsEnabled(), 1);
        EXPECT_DOUBLE_EQ(c->GetEntity()->GetAlpha(), 1.0);
    }

    mouse->OnMouseMove(5, 5, 0);
    EXPECT_EQ(frame->IsInside(), 0);
    for (Control* c : buttons) EXPECT_EQ(c->IsEnabled(), 0);
    Frame(15);
    EXPECT_DOUBLE_EQ(frame->GetRoot()->GetAlpha(), 0.0);
    for (Control* c : buttons) {
        EXPECT_EQ(c->IsEnabled(), 0);
        EXPECT_DOUBLE_EQ(c->GetEntity()->GetAlpha(), 0.0);
    }
    EXPECT_EQ(core->GetRequestCount(), 0);
    // The fade-in's end record went back when the frame was told.
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

}  // namespace
