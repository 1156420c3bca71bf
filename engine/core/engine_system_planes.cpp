// The engine system's helpers for planes and the shared text renderer's font.
#include "engine/core/engine_log.h"
#include "engine/core/engine_system.h"
#include "engine/entities/picture_entity.h"
#include "engine/entities/plane_entity.h"
#include "engine/media/resource_manager.h"
#include "engine/text/text_renderer.h"

namespace {

// Every plane made by CreatePlane and CreateBlankPlane gets this z value.
constexpr int kPlaneZ = 1;
constexpr int kDefaultFontSize = 20;
constexpr int kDefaultFontWeight = 400;

}  // namespace

// Selects size 20 and weight 400 in the default face. It then reads the whole style, sets only
// wrap and writes the style back, so the renderer's other style fields keep their values.
void EngineSystem::InitDefaultFont() {
    RichTextRenderer* renderer = GetTextRenderer();
    renderer->SelectFont(kDefaultFontSize, kDefaultFontWeight, kTextDefaultFace, 0, 0);
    TextStyle style;
    renderer->GetStyle(&style);
    style.wrap = 1;
    renderer->SetStyle(style);
}

// The font, colour and size helpers below all go through this one renderer, so a change made
// through one of them shows on every plane that shares it.
RichTextRenderer* EngineSystem::GetTextRenderer() {
    return ResourceManager::GetInstance()->GetTextRenderer();
}

Entity* EngineSystem::CreatePlane(int layer, int x, int y, int width, int height, COLORREF backColour,
                                  const char* name) {
    // A null name is stored as an empty name.
    Entity* e =
        coreManager_.CreateEntity(ENTITY_PLANE, name ? name : "", x, y, width, height, 0.0, kPlaneZ, 0, 1.0);
    if (!e) return nullptr;
    // A plane that got no surface or no place on the layer goes again.
    if (!PlaneEntity::Create(e, width, height, backColour) ||
        e->AddToLayer(coreManager_.GetRenderer(), layer) == 0) {
        // Deleting the entity on failure means a plane without a surface or a layer never stays in
        // the core manager.
        coreManager_.DeleteEntity(e);
        return nullptr;
    }
    // The shared renderer is attached only after the surface and the layer have both succeeded.
    PlaneEntity::SetTextRenderer(e, GetTextRenderer(), 0);
    return e;
}

Entity* EngineSystem::CreateBlankPlane(int layer, int x, int y, int width, int height, COLORREF backColour) {
    return CreatePlane(layer, x, y, width, height, backColour, "");
}

int EngineSystem::WritePlane(uint32_t planeId, int x, int y, const char* text, RichTextRenderer* renderer) {
    PlaneSurface* s = PlaneEntity::Surface(coreManager_.FindEntity(planeId));
    // Either a missing entity or a surface without pixels is logged, and the call returns 0.
    if (!s || !s->head.pixels) {
        WriteGameLog("写平面错误,目标不存在!");
        return 0;
    }
    // A null renderer falls back to the shared one.
    if (!renderer) renderer = GetTextRenderer();
    // Null text draws nothing but still returns kPlaneDrawn.
    if (text) renderer->DrawText(s->head.pixels, s->head.width, s->head.height, x, y, text);
    return kPlaneDrawn;
}

int EngineSystem::DrawPlane(uint32_t planeId, int x, int y, int width, int height, int pictureId, int sourceX,
                            int sourceY, int sourceWidth, int sourceHeight, int ignored, double angle,
                            double alpha, COLORREF backColour, int ignored2) {
    (void)ignored;
    (void)ignored2;
    // Unlike WritePlane, this checks only that the surface exists, not its pixels.
    PlaneSurface* s = PlaneEntity::Surface(coreManager_.FindEntity(planeId));
    if (!s) {
        WriteGameLog("画平面错误,目标不存在!");
        return 0;
    }
    // A zero size means the picture is drawn at its source size. For example, width 0 with
    // sourceWidth 64 draws 64 wide.
    if (width == 0) width = sourceWidth;
    if (height == 0) height = sourceHeight;
    // Here x and y are the centre of the drawn picture.
    return PlaneEntity::DrawPictureCentred(s, LookupPicture(pictureId), sourceX, sourceY, sourceWidth,
                                           sourceHeight, x, y, width, height, angle, alpha, backColour);
}

int EngineSystem::DrawPlaneAt(uint32_t planeId, int x, int y, int width, int height, int pictureId,
                              int sourceX, int sourceY, int sourceWidth, int sourceHeight, int ignored,
                              double angle, double alpha, COLORREF backColour, int ignored2) {
    // Turns a top-left corner into a centre using integer halves. For example, x 10 and width 40
    // give 30, and width 5 adds only 2.
    return DrawPlane(planeId, x + width / 2, y + height / 2, width, height, pictureId, sourceX, sourceY,
                     sourceWidth, sourceHeight, ignored, angle, alpha, backColour, ignored2);
}

void EngineSystem::SetFont(int size, int weight, const char* face) {
    GetTextRenderer()->SelectFont(size, weight, face, 0, 0);
}

void EngineSystem::SetTextColour(COLORREF colour) { GetTextRenderer()->SetColour(colour); }

int EngineSystem::GetFontSize() { return GetTextRenderer()->Style().size; }
