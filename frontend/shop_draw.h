// Drawing the shop screen (needs the window and GL): the backdrop, the wallet, the nine cards
// with their pictograms, level pips and buy buttons, and the back button.
#pragma once

#include "campaign/shop.h"
#include "raylib.h"

// A purchase just refused: its card's buy button shakes and says what is missing, the wallet
// flashes.
struct ShopRefusal {
    int card;      // 0..8, or -1 for none
    float sign;    // 1 at the refusal, fading to 0
    float shake;   // sideways offset of the buy button, canvas pixels
};

// The whole shop screen at menu time `time`; `pointer` is the pointer on the reference canvas
// (hover look), off the canvas for none.
void ShopDraw(const ShopState *state, uint64_t wallet, float time, Vector2 pointer, ShopRefusal refusal = {-1, 0.0f, 0.0f});
// The eye-coin icon centred at a canvas point with a canvas radius.
void ShopDrawEyeCoin(Vector2 centre, float radius);
