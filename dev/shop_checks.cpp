/*
 * Checks the shop without a window: the price rule against the shared list, refusals, clamping of
 * stored levels and the button hit tests all work on a bare ShopState and wallet. Two more checks
 * go through a Field reset from a Profile and written back with FieldSyncProfile, to see that
 * purchases carry into a run and that an erase survives a close. Each helper returns a bool that
 * DevTestShop turns into one tally line.
 */
#include "dev/shop_checks.h"

#include "app/field.h"
#include "campaign/shop.h"
#include "dev/dev_check.h"
#include "frontend/profile.h"

#include <cstdio>
#include <cstring>
#include <memory>

static bool PricesMatchTheList()
{
    ShopState state{};
    // The wallet is large enough that no purchase here is refused for lack of coins; the total
    // spent is read back from it at the end.
    uint64_t wallet = 100000;
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) {
        const ShopPriceCase &list = SHOP_PRICE_CASES[id];
        if (list.levels != ShopMaxLevel(id)) return false;
        for (int n = 0; n < list.levels; n++) {
            // The price is read before each purchase, so level n is checked against the list's
            // n-th price.
            if (ShopPrice(&state, id) != list.price[n] || !ShopBuy(&state, id, &wallet)) return false;
        }
        uint64_t before = wallet;
        // A bought-out upgrade costs 0 and refuses a further buy, leaving the wallet untouched.
        if (ShopPrice(&state, id) != 0 || ShopBuy(&state, id, &wallet) || wallet != before) return false;
    }
    return 100000 - wallet == SHOP_PRICE_TOTAL;
}

static bool RefusalsChangeNothing()
{
    bool ok = true;
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) {
        ShopState state{}, before{};
        // One coin short of the first price must refuse the buy and leave both the wallet and the
        // state byte for byte.
        uint64_t wallet = SHOP_PRICE_CASES[id].price[0] - 1;
        ok = ok && !ShopBuy(&state, id, &wallet) && wallet == SHOP_PRICE_CASES[id].price[0] - 1 &&
             memcmp(&state, &before, sizeof(state)) == 0;
        wallet = SHOP_PRICE_CASES[id].price[0];
        // The exact first price empties the wallet and raises the level to 1.
        ok = ok && ShopBuy(&state, id, &wallet) && wallet == 0 && state.level[id] == 1;
    }
    ShopState state{};
    uint64_t wallet = 1000;
    // Ids -1 and SHOP_UPGRADE_COUNT, a null state and a null wallet must all be refused without
    // touching the 1000 coins.
    ok = ok && !ShopBuy(&state, -1, &wallet) && !ShopBuy(&state, SHOP_UPGRADE_COUNT, &wallet) &&
         !ShopBuy(nullptr, 0, &wallet) && !ShopBuy(&state, 0, nullptr) && wallet == 1000;
    return ok;
}

static bool StoredLevelsClamp()
{
    // zero keeps every level at 0 and full at each maximum, as references for the out-of-range
    // levels -1 (low) and max + 3 (high).
    ShopState low{}, high{}, zero{}, full{};
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) {
        low.level[id] = -1;
        high.level[id] = ShopMaxLevel(id) + 3;
        full.level[id] = ShopMaxLevel(id);
    }
    bool ok = true;
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) {
        ok = ok && ShopLevel(&low, id) == 0 && ShopLevel(&high, id) == ShopMaxLevel(id);
        ok = ok && ShopPrice(&low, id) == SHOP_PRICE_CASES[id].price[0] && ShopPrice(&high, id) == 0;
    }
    // The effects are compared with their clamped twins; revives expects 2 at maximum, and
    // regeneration and drone intervals expect 0 at level 0.
    ok = ok && ShopSpeedMultiplier(&low) == ShopSpeedMultiplier(&zero) &&
         ShopSpeedMultiplier(&high) == ShopSpeedMultiplier(&full) && ShopRevives(&high) == 2 &&
         ShopHealthLevel(&high) == ShopHealthLevel(&full) && ShopSwapInterval(&high) == ShopSwapInterval(&full) &&
         ShopRegenSecondsPerHeart(&low) == 0.0f && ShopDroneInterval(&low) == 0.0f;
    return ok;
}

// The buttons as the shop screen lays them out: a click on a card's buy button buys that card,
// a click beside the buttons or without a press buys nothing, the back button only leaves.
static bool ButtonsBuyTheirCard()
{
    ShopState state{};
    uint64_t wallet = 5000;
    bool ok = true;
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) {
        Rectangle r = ShopBuyRect(id);
        Vector2 centre = {r.x + 0.5f * r.width, r.y + 0.5f * r.height};
        ok = ok && ShopHitButton(centre) == id;
        // An unpressed click on the buy button's centre buys nothing; a pressed one buys exactly
        // one level at the first price, and both return false.
        ok = ok && !ShopClick(&state, &wallet, centre, false) && state.level[id] == 0;
        uint64_t before = wallet;
        ok = ok && !ShopClick(&state, &wallet, centre, true) && state.level[id] == 1 &&
             before - wallet == SHOP_PRICE_CASES[id].price[0];
    }
    Rectangle back = SHOP_BACK_RECT;
    uint64_t before = wallet;
    // The back click returns true and spends nothing.
    ok = ok && ShopClick(&state, &wallet, {back.x + 2.0f, back.y + 2.0f}, true) && wallet == before;
    ok = ok && ShopHitButton({-5.0f, -5.0f}) == SHOP_HIT_NONE;
    return ok;
}

// A purchase made between runs is in force in the next run, and is what the run writes back.
static bool PurchaseCarriesIntoTheNextRun(Field &field)
{
    Profile profile;
    ProfileDefaults(profile);
    profile.coins = 100;
    // 100 coins minus the 20 spent leaves 80, the wallet the run must start with and write back.
    if (!ShopBuy(&profile.shop, SHOP_SPEED, &profile.coins)) return false;
    FieldReset(field, 7u, &profile);
    Profile written;
    ProfileDefaults(written);
    // written starts from defaults, so any level or coins in it can only come from the field.
    FieldSyncProfile(field, written);
    bool ok = field.shop.level[SHOP_SPEED] == 1 && field.coins.wallet == 80 && written.shop.level[SHOP_SPEED] == 1 &&
              written.coins == 80 && ShopSpeedMultiplier(&field.shop) > 1.0f;
    FieldRelease(field);
    return ok;
}

// The menu's erase resets the progress and starts a fresh run from it; a close right after
// writes that run back, which must not bring the old levels or coins with it.
static bool EraseThenCloseStaysErased(Field &field)
{
    Profile profile;
    ProfileDefaults(profile);
    profile.coins = 5000;
    // With 5000 coins, one level of each upgrade is bought; the results are not checked.
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) ShopBuy(&profile.shop, id, &profile.coins);
    FieldReset(field, 7u, &profile);
    ProfileResetProgress(profile);
    // A second reset from the erased profile, then a sync into the same profile, as a close right
    // after an erase does.
    FieldReset(field, 8u, &profile);
    FieldSyncProfile(field, profile);
    bool ok = profile.coins == 0;
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) ok = ok && profile.shop.level[id] == 0 && field.shop.level[id] == 0;
    FieldRelease(field);
    return ok;
}

int DevTestShop()
{
    DevCheckTally tally{};
    DevCheck(tally, PricesMatchTheList(), "prices: the rule gives the published list; every upgrade bought out costs 5560");
    DevCheck(tally, RefusalsChangeNothing(), "refusals: one coin short or a bad id changes nothing; the exact price leaves 0");
    DevCheck(tally, StoredLevelsClamp(), "clamping: stored levels -1 and max + 3 count as 0 and max in prices and effects");
    DevCheck(tally, ButtonsBuyTheirCard(), "buttons: each buy button buys its own card, only when pressed; back only leaves");
    // The Field is made once on the heap and shared by the two checks below, each of which resets
    // and releases it.
    auto field = std::make_unique<Field>();
    DevCheck(tally, PurchaseCarriesIntoTheNextRun(*field), "next run: a purchase between runs is in force and written back");
    DevCheck(tally, EraseThenCloseStaysErased(*field), "erase: a close right after an erase leaves the levels and coins at 0");
    return DevCheckFinish(tally);
}
