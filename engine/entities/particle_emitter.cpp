/*
 * Runs particle emitters. Setup copies a picture rectangle into the emitter's bitmap and installs
 * EmitterData as the entity's kind data. SetCallbacks and SetEmission choose the factory, the step
 * and how many particles to release. Update is the per-tick path: it releases new particles onto a
 * singly linked head/tail list, steps each one, unlinks the dead ones and repaints the area they
 * covered. Every particle is made by NewParticle and returned through FreeParticle, which keep a
 * global live count; the parameter block belongs to the emitter data, is passed to both callbacks,
 * and is freed with the particles and bitmap by FreeEmitterData.
 */
#include "engine/entities/particle_emitter.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/engine_command.h"
#include "engine/entities/picture_entity.h"
#include "engine/render/scene_renderer.h"

namespace {

// Counts particles made by NewParticle minus those freed by FreeParticle; it is atomic, so
// concurrent increments and decrements are not lost.
std::atomic<long> g_liveParticles{0};

// Reads each next pointer before freeing the node, and leaves an empty list with a zero live
// count.
void FreeParticles(EmitterData* d) {
    for (Particle* p = d->head; p;) {
        Particle* next = p->next;
        FreeParticle(p);
        p = next;
    }
    d->head = d->tail = nullptr;
    d->live = 0;
}

// The free callback that Setup installs; the size argument is unused, and null data is accepted.
void FreeEmitterData(void* data, int) {
    auto* d = static_cast<EmitterData*>(data);
    if (!d) return;
    FreeParticles(d);
    delete[] d->bitmap;
    FreeCommandData(d->parameters);
    delete d;
}

// The rectangle of a 32-bit picture, cut to the picture; an empty bitmap
// for a missing or indexed picture.
void CopyBitmap(EmitterData* d, const EngineImage* pic, int x, int y, int width, int height) {
    // Leaves the bitmap null and both sizes 0 (from the zeroed EmitterData) when the picture is
    // missing, has no pixels or is palette based.
    if (!pic || !pic->pixels || (pic->flags & (IMAGE_GLOBAL_PALETTE | IMAGE_LOCAL_PALETTE))) return;
    // Cuts the rectangle to the picture in 64-bit arithmetic so x + width cannot overflow. For
    // example, x = -5 and width 20 on a 10-wide picture give x0 0 and x1 min(15, 10) = 10, a
    // 10-pixel-wide copy.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + width, pic->width);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + height, pic->height);
    if (x1 <= x0 || y1 <= y0) return;
    // Refuses a picture whose stated size needs more bytes than its data holds, so the row copies
    // stay inside the pixels.
    if (static_cast<uint64_t>(pic->width) * pic->height * 4 > pic->data_size) return;
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    // If the allocation fails, the sizes stay 0 and the emitter keeps an empty bitmap.
    d->bitmap = new (std::nothrow) uint32_t[static_cast<size_t>(w) * h];
    if (!d->bitmap) return;
    const auto* src = reinterpret_cast<const uint32_t*>(pic->pixels);
    // Copies row by row because a source row is pic->width pixels long while a copied row is only
    // w.
    for (int row = 0; row < h; ++row)
        std::memcpy(d->bitmap + static_cast<size_t>(row) * w,
                    src + static_cast<size_t>(y0 + row) * pic->width + x0, static_cast<size_t>(w) * 4);
    d->bitmapWidth = w;
    d->bitmapHeight = h;
}

// Bounding box of particle positions; the first point sets all four edges, so no sentinel values
// are needed.
struct Box {
    bool empty = true;
    int left = 0, top = 0, right = 0, bottom = 0;
    void Add(int x, int y) {
        if (empty) {
            left = right = x;
            top = bottom = y;
            empty = false;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

}  // namespace

// Value-initialised, so every field, alpha included, starts at 0; only a successful allocation is
// counted.
Particle* NewParticle() {
    Particle* p = new (std::nothrow) Particle{};
    if (p) ++g_liveParticles;
    return p;
}

void FreeParticle(Particle* particle) {
    if (!particle) return;
    --g_liveParticles;
    delete particle;
}

long ParticleLiveCount() { return g_liveParticles.load(); }

// rand() % 10 - 5 gives velocities from -5 to 4 on each axis, and random gets 0 .. 19.
Particle* DefaultParticleNew(void*) {
    Particle* p = NewParticle();
    if (!p) return nullptr;
    p->alpha = 1.0;
    p->life = kParticleLife;
    p->velocityX = std::rand() % kDefaultVelocityRange - kDefaultVelocityRange / 2;
    p->velocityY = std::rand() % kDefaultVelocityRange - kDefaultVelocityRange / 2;
    p->random = std::rand() % kParticleRandomRange;
    return p;
}

// Alpha is taken before the decrement, so a fresh particle (life 100) draws at 1.0 and the last
// surviving step at 0.02. On the 100th step life reaches 0 and the particle is reported dead.
int DefaultParticleStep(Particle* p, void*) {
    p->offsetX += p->velocityX;
    p->offsetY += p->velocityY;
    p->alpha = p->life / static_cast<double>(kParticleLife);
    p->life -= 1;
    return p->life > 0 ? 1 : 0;
}

namespace {

// Copies the caller's block, or the defaults when there is none, so the callbacks never read
// through null.
RisingParticleParams RisingParams(const void* parameters) {
    RisingParticleParams r =
        parameters ? *static_cast<const RisingParticleParams*>(parameters) : kRisingDefaults;
    if (r.lifeRange <= 0) r.lifeRange = kRisingDefaults.lifeRange;  // it divides
    return r;
}

}  // namespace

// Life is 1 .. lifeRange (1 .. 100 by default). A spreadX of 10 puts originX at -5 .. 4. Speed and
// acceleration start at 1 .. their range. A zero range leaves that field at 0 from NewParticle.
Particle* RisingParticleNew(void* parameters) {
    const RisingParticleParams r = RisingParams(parameters);
    Particle* p = NewParticle();
    if (!p) return nullptr;
    p->alpha = 1.0;
    p->life = std::rand() % r.lifeRange + 1;
    if (r.spreadX != 0) p->originX = std::rand() % r.spreadX - r.spreadX / 2;
    if (r.spreadY != 0) p->originY = std::rand() % r.spreadY - r.spreadY / 2;
    if (r.speedRange != 0) p->velocityX = std::rand() % r.speedRange + 1;
    if (r.accelRange != 0) p->velocityY = std::rand() % r.accelRange + 1;
    return p;
}

// velocityX is the upward speed and grows by velocityY before each move. With speed 3 and
// acceleration 1, the particle rises 4, 5, 6 pixels on successive steps while alpha fades as life
// / lifeRange.
int RisingParticleStep(Particle* p, void* parameters) {
    const RisingParticleParams r = RisingParams(parameters);
    p->velocityX += p->velocityY;
    p->offsetY -= p->velocityX;
    p->alpha = p->life / static_cast<double>(r.lifeRange);
    p->life -= 1;
    return p->life > 0 ? 1 : 0;
}

namespace ParticleEmitter {

// Checks the kind and that a block exists before casting its data; every emitter call below goes
// through it.
EmitterData* Data(Entity* entity) {
    if (!entity || entity->GetKind() != ENTITY_PARTICLES || !entity->GetKindBlock()) return nullptr;
    return static_cast<EmitterData*>(entity->GetKindBlock()->data);
}

int Setup(Entity* entity, int pictureId, int x, int y, int width, int height, uint32_t now) {
    if (!entity || entity->GetKind() != ENTITY_PARTICLES) return 0;
    // A renderer item may point at the block: it is kept, its data replaced.
    EntityKindBlock* block = entity->GetKindBlock();
    // The old emitter data, with its particles and parameters, is freed directly before the new
    // data is built.
    if (block) {
        FreeEmitterData(block->data, block->dataSize);
        block->data = nullptr;
    } else {
        block = new EntityKindBlock{};
    }
    // Installed before SetKindBlock, so whatever later frees this block treats its data as emitter
    // data.
    entity->SetFreeFn(FreeEmitterData);
    auto* d = new EmitterData{};
    const EngineImage* pic = LookupPicture(pictureId);
    CopyBitmap(d, pic, x, y, width, height);
    d->factory = DefaultParticleNew;
    d->step = DefaultParticleStep;
    // Until SetEmission sets a real interval, releases come only every 10 s. Because toEmit also
    // starts at 0, nothing is released until SetEmission is called.
    d->interval = kEmitterSetupInterval;
    d->lastRelease = now;
    d->layer = entity->GetLayer();
    d->pictureFlags = pic ? pic->flags : 0;
    block->kind = ENTITY_PARTICLES;
    // The picture id passes through uint32_t, so a negative id is zero-extended rather than
    // sign-extended into the resource field.
    block->resource = static_cast<uintptr_t>(static_cast<uint32_t>(pictureId));
    block->dataSize = 4;
    // An empty bitmap gives a 0 x 0 block.
    block->width = d->bitmapWidth;
    block->height = d->bitmapHeight;
    block->data = d;
    block->extra = kEmitterKindExtra;
    entity->SetKindBlock(block);
    return 1;
}

// Every call drops the particles in flight. A null parameter block keeps the old one, and passing
// the current block again does not free it.
void SetEmission(Entity* entity, int count, int interval, void* parameters) {
    EmitterData* d = Data(entity);
    if (!d) {
        FreeCommandData(parameters);  // it was handed over
        return;
    }
    d->toEmit = count;
    d->interval = interval > 0 ? static_cast<uint32_t>(interval) : kEmitterNoInterval;
    FreeParticles(d);
    if (parameters && parameters != d->parameters) {
        FreeCommandData(d->parameters);
        d->parameters = parameters;
    }
}

// Resets the emitter: it frees the particles and zeroes the release count and the emitting and
// finished flags. Because toEmit becomes 0, SetEmission must come after this call for anything to
// be released.
void SetCallbacks(Entity* entity, ParticleNewFn factory, ParticleStepFn step, uint32_t now) {
    EmitterData* d = Data(entity);
    if (!d) return;
    d->factory = factory;
    d->step = step;
    FreeParticles(d);
    d->toEmit = 0;
    d->emitting = 0;
    d->finished = 0;
    d->lastRelease = now;
}

void Start(Entity* entity, int flag, uint32_t now) {
    EmitterData* d = Data(entity);
    if (!d) return;
    d->emitting = flag;
    SceneRenderer* renderer = entity->GetRenderer();
    // Restarting the release clock makes the first release wait a full interval from this point.
    // On a layer, the renderer's frame time is used, which matches what Update reads when it is
    // called with 0.
    d->lastRelease = entity->IsOnLayer() && renderer ? renderer->GetFrameTime() : now;
}

void Update(Entity* entity, uint32_t now) {
    EmitterData* d = Data(entity);
    if (!d) return;
    SceneRenderer* renderer = entity->GetRenderer();
    // Re-read each tick because the entity may have changed layers or left its layer (-1).
    d->layer = entity->GetLayer();
    if (now == 0 && renderer) now = renderer->GetFrameTime();

    // Releases: one per whole interval since the last one.
    const uint32_t interval = d->interval ? d->interval : kEmitterNoInterval;
    // The unsigned difference stays right across a wrap of the 32-bit millisecond clock.
    const uint32_t since = now - d->lastRelease;
    // The clock restarts at now and any partial interval is dropped: since 2500 with interval 1000
    // releases two particles and the remaining 500 ms is lost. Exactly one interval releases
    // nothing. A negative toEmit never reaches 0, so it keeps releasing.
    if (since > interval) {
        d->lastRelease = now;
        for (uint32_t n = since / interval; n > 0 && d->toEmit != 0; --n) {
            Particle* p = d->factory ? d->factory(d->parameters) : nullptr;
            // A missing factory or a failed allocation stops this tick's releases without using up
            // the count.
            if (!p) break;
            p->next = nullptr;
            // The factory's origin is relative. Adding the entity's centre fixes the particle
            // where the entity was at release, so later moves of the entity do not carry it along.
            p->originX += entity->GetX();
            p->originY += entity->GetY();
            if (d->tail)
                d->tail->next = p;
            else
                d->head = p;
            d->tail = p;
            ++d->live;
            --d->toEmit;
        }
    }

    // Steps. The box takes where each particle was drawn (before its step)
    // and where it will be drawn next (after it).
    const bool hadParticles = d->head != nullptr;
    Box box;
    Particle* prev = nullptr;
    for (Particle* p = d->head; p;) {
        Particle* next = p->next;
        box.Add(p->originX + p->offsetX, p->originY + p->offsetY);
        // A missing step callback counts as death, so every particle is freed on the next tick.
        if (d->step && d->step(p, d->parameters)) {
            box.Add(p->originX + p->offsetX, p->originY + p->offsetY);
            prev = p;
        } else {
            // prev is left unchanged, so the next survivor links to the last node kept; the tail
            // moves back when the last node dies.
            if (prev)
                prev->next = next;
            else
                d->head = next;
            if (d->tail == p) d->tail = prev;
            FreeParticle(p);
            --d->live;
        }
        p = next;
    }

    // The last particles gone still leave their old places to repaint.
    if (!hadParticles || box.empty || !renderer || d->layer < 0) return;
    // The box holds particle centres, so half the bitmap is added on each side. For example, a 16
    // x 16 bitmap with centres from (100, 50) to (120, 60) gives the rectangle 92, 42, 128, 68.
    const int hw = d->bitmapWidth / 2, hh = d->bitmapHeight / 2;
    RECT r = {box.left - hw, box.top - hh, box.right + hw, box.bottom + hh};
    // The area is invalidated and the emitter's renderer item forced to redraw only when
    // ClipRectToView returns nonzero.
    if (renderer->ClipRectToView(d->layer, &r)) {
        renderer->InvalidateRect(r);
        renderer->ForceRedrawItem(d->layer, entity->GetItem());
    }
}

}  // namespace ParticleEmitter
