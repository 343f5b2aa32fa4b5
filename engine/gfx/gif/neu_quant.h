// A 256-colour palette learnt from a picture with a self-organising
// network (the NeuQuant method), in floating point, with three reserved
// entries: 0 black, 1 white, 2 the background.
#pragma once

#include <cstdint>

struct NeuQuant {
    static constexpr int kNetSize = 256;
    static constexpr int kSpecials = 3;

    double network[kNetSize][3];  // blue, green, red
    double bias[kNetSize];
    double frequency[kNetSize];
    int32_t colourMap[kNetSize][4];  // rounded blue, green, red and the entry's own index; sorted by green
    int32_t greenIndex[256];
};

// Learns from count pixels (32-bit words, red in the low byte); the network
// entries are then rounded into 0 ... 255.
void NeuQuant_Learn(NeuQuant& q, const uint32_t* pixels, int32_t count);
// Sorts the rounded entries by green and builds the green index.
void NeuQuant_BuildIndex(NeuQuant& q);
// The entry nearest the colour.
int32_t NeuQuant_Search(const NeuQuant& q, int32_t blue, int32_t green, int32_t red);
