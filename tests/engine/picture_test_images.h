// Pictures served to the sprite code by id, without files.
#pragma once

#include <map>

#include "engine/entities/picture_entity.h"

class FakePictures {
public:
    // Installs Find as the picture lookup with this as its context, and the destructor removes it,
    // so the object must outlive every lookup.
    FakePictures() { SetPictureLookup(&FakePictures::Find, this); }
    ~FakePictures() { SetPictureLookup(nullptr, nullptr); }
    // A picture of `frames` frames of 32 x frameHeight; durations optional.
    void Add(int id, int frames, int frameHeight, const std::vector<uint32_t>& durations = {}) {
        // operator[] creates the entry or reuses an existing one, so a second Add for the same id
        // replaces its picture.
        Entry& e = entries_[id];
        e.durations = durations;
        // Resetting the image clears any IMAGE_DURATIONS flag left by an earlier Add.
        e.image = EngineImage{};
        e.image.resource_id = static_cast<uint32_t>(id);
        e.image.width = 32;
        e.image.height = static_cast<uint16_t>(frameHeight);
        e.image.frame_count = static_cast<uint16_t>(frames);
        if (!e.durations.empty()) {
            e.image.flags |= IMAGE_DURATIONS;
            // Points into the entry's own vector. std::map nodes do not move, so the pointer stays
            // valid while the entry exists.
            e.image.durations = e.durations.data();
        }
    }

private:
    struct Entry {
        EngineImage image;
        std::vector<uint32_t> durations;
    };
    static const EngineImage* Find(int id, void* context) {
        auto* self = static_cast<FakePictures*>(context);
        auto it = self->entries_.find(id);
        // Unknown ids give nullptr.
        return it == self->entries_.end() ? nullptr : &it->second.image;
    }
    std::map<int, Entry> entries_;
};
