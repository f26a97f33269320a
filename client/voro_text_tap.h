// What a display hands on of the text it keeps for its plain-text log: each
// run as it is stored, before it is drawn.
#ifndef TOVIC_VORO_TEXT_TAP_H
#define TOVIC_VORO_TEXT_TAP_H

#include <cstddef>

class voro_text_tap {
public:
    virtual ~voro_text_tap() {}
    // Called for every stored run, often a few bytes at a time: a taker
    // copies and returns, and writes elsewhere later.
    virtual void tapped(const char* text, size_t length) = 0;
};

#endif
