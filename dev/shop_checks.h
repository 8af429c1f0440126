// Developer self-check of the field workshop, without a window. The price list is shared with
// tests/campaign/shop_test.cpp.
#pragma once

#include "campaign/shop.h"

#include <cstdint>

// The prices of one upgrade, level by level, as the shop lists them.
struct ShopPriceCase {
    int levels;
    uint64_t price[10];
};

inline constexpr ShopPriceCase SHOP_PRICE_CASES[SHOP_UPGRADE_COUNT] = {
    {10, {25, 28, 31, 34, 37, 41, 45, 50, 55, 61}}, {10, {20, 22, 24, 26, 29, 32, 35, 39, 43, 47}},
    {5, {50, 55, 61, 67, 74}}, {9, {30, 33, 36, 40, 44, 48, 53, 58, 64}}, {2, {1000, 1100}},
    {6, {15, 17, 19, 21, 23, 25}}, {7, {40, 44, 48, 53, 58, 64, 70}}, {6, {150, 165, 182, 200, 220, 242}},
    {5, {60, 66, 73, 80, 88}},
};

// Every upgrade bought out costs this much.
constexpr uint64_t SHOP_PRICE_TOTAL = 5560;

// "--test-shop": the price rule against the published list (every upgrade bought out costs 5560),
// refusals that change nothing, the exact price leaving 0, stored levels clamped where used, the
// shop's own buttons, a purchase kept into the next run, and an erase that stays erased when the
// game closes at once. One line per named check and "N passed, N failed"; 0 when all hold.
int DevTestShop();
