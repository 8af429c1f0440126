/*
 * Tests the shop's price rule, its refusals, the clamping of stored levels in the effect getters,
 * and the card texts. Prices come from SHOP_PRICE_CASES in the self-check. Each test starts from a
 * zeroed ShopState and passes the wallet by pointer. ShopBuy deducts the price from the wallet and
 * raises the level only when the purchase succeeds.
 */
#include "campaign/shop.h"

#include "dev/shop_checks.h"

#include <gtest/gtest.h>

#include <cstring>

// The price rule reproduces the published list, level by level (the shop self-check's list).
TEST(Shop, PricesFollowTheRuleAndTotalFiveThousandFiveHundredSixty)
{
    ShopState state{};
    // 100000 is well above SHOP_PRICE_TOTAL, so every level of every upgrade is affordable and no
    // purchase fails for lack of coins.
    uint64_t wallet = 100000;
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) {
        const ShopPriceCase &list = SHOP_PRICE_CASES[id];
        ASSERT_EQ(list.levels, ShopMaxLevel(id));
        for (int n = 0; n < list.levels; n++) {
            EXPECT_EQ(ShopPrice(&state, id), list.price[n]) << id;
            EXPECT_TRUE(ShopBuy(&state, id, &wallet));
        }
        // At max level the price reads 0, and a further purchase is refused with the wallet
        // untouched.
        uint64_t before = wallet;
        EXPECT_EQ(ShopPrice(&state, id), 0u);
        EXPECT_FALSE(ShopBuy(&state, id, &wallet));
        EXPECT_EQ(wallet, before);
    }
    // What left the wallet is the sum of every listed price.
    EXPECT_EQ(100000u - wallet, SHOP_PRICE_TOTAL);
}

// One coin short of any upgrade's first level buys nothing; the exact price buys it and leaves 0.
TEST(Shop, RefusalsChangeNothingForEveryUpgrade)
{
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) {
        uint64_t first = SHOP_PRICE_CASES[id].price[0];
        ShopState state{}, before{};
        // The wallet is one coin short of the first level's price.
        uint64_t wallet = first - 1;
        EXPECT_FALSE(ShopBuy(&state, id, &wallet)) << id;
        EXPECT_EQ(wallet, first - 1) << id;
        EXPECT_EQ(memcmp(&state, &before, sizeof(state)), 0) << id;
        wallet = first;
        EXPECT_TRUE(ShopBuy(&state, id, &wallet)) << id;
        EXPECT_EQ(wallet, 0u) << id;
        EXPECT_EQ(state.level[id], 1) << id;
    }
}

TEST(Shop, RefusalsChangeNothingAndExactPriceLeavesZero)
{
    ShopState state{};
    // 24 is one short of the first coins level, whose price is 25.
    uint64_t wallet = 24;
    ShopState before = state;
    EXPECT_FALSE(ShopBuy(&state, SHOP_COINS, &wallet));
    EXPECT_EQ(wallet, 24u);
    EXPECT_EQ(memcmp(&state, &before, sizeof(state)), 0);
    wallet = 25;
    EXPECT_TRUE(ShopBuy(&state, SHOP_COINS, &wallet));
    EXPECT_EQ(wallet, 0u);
    EXPECT_FALSE(ShopBuy(&state, SHOP_COINS, &wallet));
    EXPECT_FALSE(ShopBuy(&state, -1, &wallet));
    EXPECT_FALSE(ShopBuy(&state, 9, &wallet));
    EXPECT_FALSE(ShopBuy(nullptr, 0, &wallet));
    EXPECT_FALSE(ShopBuy(&state, 0, nullptr));
    // A null state prices every id at 0.
    EXPECT_EQ(ShopPrice(nullptr, 0), 0u);
}

// Stored levels outside the table clamp where they are used: -1 counts as 0, max + 3 as max.
TEST(Shop, EffectsClampStoredLevels)
{
    ShopState state{};
    // At level 0, regen, repel and drone all read 0, and a null state gives a speed multiplier of
    // 1.
    EXPECT_EQ(ShopRegenSecondsPerHeart(&state), 0.0f);
    EXPECT_EQ(ShopRepelInterval(&state), 0.0f);
    EXPECT_EQ(ShopDroneInterval(&state), 0.0f);
    EXPECT_FLOAT_EQ(ShopSpeedMultiplier(nullptr), 1.0f);
    // Levels past the table clamp to the max, so these are the max-level effects.
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) state.level[id] = ShopMaxLevel(id) + 3;
    EXPECT_FLOAT_EQ(ShopSpeedMultiplier(&state), 3.0f);
    EXPECT_EQ(ShopSwapInterval(&state), 60.0);
    EXPECT_EQ(ShopRegenSecondsPerHeart(&state), 20.0f);
    EXPECT_EQ(ShopRepelInterval(&state), 30.0f);
    EXPECT_EQ(ShopDroneInterval(&state), 15.0f);
    EXPECT_FLOAT_EQ(ShopMagnetFactor(&state), 2.0f);
    EXPECT_EQ(ShopPrice(&state, SHOP_SPEED), 0u);
    // A stored -1 reads as level 0 for effects and price, and buying from it lands on level 1.
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) state.level[id] = -1;
    EXPECT_EQ(ShopCoinIncomeLevel(&state), 0);
    EXPECT_EQ(ShopPrice(&state, SHOP_COINS), 25u);
    uint64_t wallet = 25;
    EXPECT_TRUE(ShopBuy(&state, SHOP_COINS, &wallet));
    EXPECT_EQ(state.level[SHOP_COINS], 1);
    // Regen follows 65 − 5n: level 1 gives 60 seconds per heart, and level 9 gives 20, the clamped
    // maximum above.
    for (int n = 1; n <= 9; n++) {
        state.level[SHOP_REGEN] = n;
        EXPECT_EQ(ShopRegenSecondsPerHeart(&state), 65.0f - 5.0f * n);
    }
}

TEST(Shop, CardTexts)
{
    ShopState state{};
    char a[96], b[96];
    // ShopDescribe writes the current-level line into a and the next-level line into b, each
    // bounded by its size.
    ShopDescribe(&state, SHOP_REGEN, a, sizeof(a), b, sizeof(b));
    EXPECT_STREQ(a, "Пока не восстанавливается");
    EXPECT_STREQ(b, "Далее: 1 сердце / 60 сек.");
    state.level[SHOP_COINS] = 3;
    ShopDescribe(&state, SHOP_COINS, a, sizeof(a), b, sizeof(b));
    // Coins at level 3 read 30% and the next level 40%, so each level adds ten percent.
    EXPECT_STREQ(a, "Монеты +30%");
    EXPECT_STREQ(b, "Следующий уровень: +40%");
    state.level[SHOP_REVIVE] = 2;
    ShopDescribe(&state, SHOP_REVIVE, a, sizeof(a), b, sizeof(b));
    EXPECT_STREQ(a, "Возрождений за забег: 2");
    EXPECT_STREQ(b, "Все улучшения приобретены");
}
