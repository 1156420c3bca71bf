// Particle emitters (kind ENTITY_PARTICLES): small copies of one picture
// rectangle released at the entity's centre, moved step by step and faded
// out. An animation request (ActionParticles) updates the emitter every tick;
// the renderer draws each live particle with the emitter's bitmap.
#pragma once

#include <cstdint>

#include "engine/entities/entity.h"

struct Particle {
    int offsetX, offsetY;  // moved by the step callback
    int originX, originY;  // set by the factory, moved by the emitter's centre at release
    double angle;          // degrees
    double alpha;
    int life;
    int velocityX, velocityY;
    int random;  // 0 .. 19, for custom step callbacks
    Particle* next;
};

// Makes one particle (NewParticle), null when none can be made.
using ParticleNewFn = Particle* (*)(void* parameters);
// Moves one particle; 0 when it is dead.
using ParticleStepFn = int (*)(Particle* particle, void* parameters);

struct EmitterData {
    int bitmapWidth, bitmapHeight;
    int live;          // particles in the list
    uint32_t* bitmap;  // bitmapWidth x bitmapHeight pixels, 0xAARRGGBB
    Particle* head;
    Particle* tail;
    void* parameters;  // owned: an AllocCommandData block handed to both callbacks
    ParticleNewFn factory;
    ParticleStepFn step;
    int emitting;
    int finished;  // set by ActionParticles once nothing is left
    int toEmit;
    uint32_t interval;  // ms between releases
    uint32_t lastRelease;
    int layer;              // the entity's layer, copied at each update
    uint32_t pictureFlags;  // the source picture's flags
};

constexpr uint32_t kEmitterSetupInterval = 10000;
constexpr uint32_t kEmitterNoInterval = 1000000;
constexpr int kEmitterKindExtra = 2;
// Particle defaults.
constexpr int kParticleLife = 100;
constexpr int kParticleRandomRange = 20;
constexpr int kDefaultVelocityRange = 10;

// Particles: zeroed, alpha 0; every factory makes them here and the emitter
// frees them with FreeParticle.
Particle* NewParticle();
void FreeParticle(Particle* particle);
// Particles made and not yet freed (for leak checks).
long ParticleLiveCount();

// alpha 1.0, life 100, velocity rand() % 10 - 5 on both axes.
Particle* DefaultParticleNew(void* parameters);
// Moves by the velocity; alpha = life / 100 before the step.
int DefaultParticleStep(Particle* particle, void* parameters);

// The rising factory's parameter block; every range <= 0 takes no random
// part, except the life range, which falls back to its default.
struct RisingParticleParams {
    int spreadX;     // a
    int spreadY;     // e
    int lifeRange;   // b
    int speedRange;  // c
    int accelRange;  // d
};
constexpr RisingParticleParams kRisingDefaults = {10, 10, 100, 10, 1};
Particle* RisingParticleNew(void* parameters);
// Rises ever faster: speed (velocity x) += acceleration (velocity y).
int RisingParticleStep(Particle* particle, void* parameters);

namespace ParticleEmitter {

// The emitter's kind data (null when it has none or is not an emitter).
EmitterData* Data(Entity* entity);
// Copies the picture rectangle (cut to the picture) into the bitmap; a
// missing or indexed picture gives an empty bitmap. `now` is the core's last
// clock reading. 0 when the entity is not an emitter.
int Setup(Entity* entity, int pictureId, int x, int y, int width, int height, uint32_t now);
// interval <= 0: kEmitterNoInterval. A non-null parameter block (made with
// AllocCommandData) is taken over, replacing the old one.
void SetEmission(Entity* entity, int count, int interval, void* parameters);
void SetCallbacks(Entity* entity, ParticleNewFn factory, ParticleStepFn step, uint32_t now);
// The renderer's frame time is the release clock while on a layer.
void Start(Entity* entity, int flag, uint32_t now);
// One tick; now 0 means the renderer's frame time.
void Update(Entity* entity, uint32_t now);

}  // namespace ParticleEmitter
