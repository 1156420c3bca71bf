// Watches the heap blocks the test program frees for a text: a secret found
// in a freed block was left behind in the heap unwiped. One watch at a time;
// it counts the frees of every thread while it lives.
#pragma once
#include <cstddef>

class FreedTextWatch {
public:
    explicit FreedTextWatch(const char* text);
    ~FreedTextWatch();
    FreedTextWatch(const FreedTextWatch&) = delete;
    FreedTextWatch& operator=(const FreedTextWatch&) = delete;

    // Blocks freed with the text in them so far.
    int Hits() const;
};
