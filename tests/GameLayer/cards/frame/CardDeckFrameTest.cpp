// The deck building part (parts 9, 18-22) and its editor screen in the
// booted game's frame loop, on the memory card over the game's storage
// folder: choosing, creating, renaming and deleting decks, editing one by
// pad and by posted touch drags, the refusals, the panel layouts, and the
// editor's pictures. Keys and gestures are injected.
#include "BootedGame.h"
#include "CardGame.h"
#include "FrameCapture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Ime/ImeTextInput.h"
#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/battle/DeckPart.h"
#include "GameLayer/cards/battle/TitlePart.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "Platform/InputInjection.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/CardScreenLayouts.h"
#include "support/ScriptedFileList.h"
#include "support/TouchGestures.h"
#include "support/image/ImageTest.h"

using namespace bootedgame;

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kPartNoEntry = 52; // accepted, and nothing is started in it
constexpr int kUsageSpaceKey = 44;       // pad 0x4000

std::vector<std::int32_t> g_deckSounds;

// The 30-card deck of the tests: every row but the rarity-1 rows 5 and 10, three times.
std::vector<std::uint32_t> thirtyCards()
{
    std::vector<std::uint32_t> ids;
    for (std::uint32_t row = 1; row <= kScreenCardCount; ++row)
        if (row != 5 && row != 10)
            for (int copy = 0; copy < 3; ++copy)
                ids.push_back(screenCardId(row));
    return ids;
}

// Nothing of the card layer runs: the game rests in the pre-title part, or
// in the part under the deck part that starts nothing.
bool gameAtRest()
{
    return titlePartGetWork() == nullptr && deckGetWork() == nullptr &&
           (partGetCurrent() == kPartPreTitle || partGetCurrent() == kPartNoEntry);
}

class CardDeckFrame : public CardMessBoxTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        // The booted game's own card title runs on to the pre-title part first:
        // nothing else may take the keys, the pointer or the touches.
        ASSERT_TRUE(framesUntil(gameAtRest));
        // The system area goes back as it was: the program's other suites count its decks.
        kept = *dbGetSaveDataSystem();
        testsupport::ScriptedFileList::reset({});
        SaveDataHooks hooks = testsupport::ScriptedFileList::hooks();
        saveDataSetHooks(&hooks);
        frames(2);
        for (const auto& entry : fs::directory_iterator(storage()))
            if (entry.path().filename().string().rfind("Card", 0) == 0)
                fs::remove(entry.path());
        partShiftEffectReset();
        wndSetSoundFunc([](std::int32_t kind, std::int32_t) { g_deckSounds.push_back(kind); });
        g_deckSounds.clear();
        for (std::int32_t i = 0; i < kDeckCount; ++i)
            dbClearDeck(dbGetDeckData(i));
        // Three of every card, four of row 5.
        for (std::uint32_t row = 1; row <= kScreenCardCount; ++row) {
            const std::uint32_t id = screenCardId(row);
            dbAddOwnedCount(id, -kOwnedMax);
            dbAddOwnedCount(id, row == 5 ? 4 : 3);
        }
        for (std::int32_t panel : {0, 1})
            deckLayoutApply(panel, 0);
        // The current deck is the last record unless a test says otherwise.
        makeDeck(kDeckCount - 1, "Current", thirtyCards());
        ASSERT_TRUE(dbSelectDeck(kDeckCount - 1));
    }
    void TearDown() override
    {
        wndSetSoundFunc(gameUiSoundFunc);
        EXPECT_TRUE(framesUntil([] { return deckGetWork() == nullptr; })) << deckPartStateName();
        EXPECT_TRUE(gameAtRest());
        *dbGetSaveDataSystem() = kept;
        EXPECT_EQ(partShiftEffectGetWork()->flags & kPartShiftFlagIndicator, 0u) << "the save indicator stays up";
        partShiftEffectReset();
        frames(2);
    }
    SaveDataSystem kept{};
    static fs::path storage() { return game().dir / "storage"; }
    static bool systemDataSaved() { return fs::exists(storage() / "CardSystemData_0000.sav"); }
    static std::string state() { return deckPartStateName(); }
    static bool reaches(const char* name)
    {
        return framesUntil([name] { return state() == name; });
    }
    static DeckRecord* makeDeck(std::int32_t index, const char* name, const std::vector<std::uint32_t>& ids)
    {
        DeckRecord* deck = dbGetDeckData(index);
        dbClearDeck(deck);
        dbSetDeckName(deck, name);
        for (std::size_t i = 0; i < ids.size(); ++i)
            dbSetDeckEntryCard(&deck->entries[i], ids[i]);
        dbDeckRecount(deck);
        if (ids.size() >= 30)
            deck->flags |= kDeckComplete;
        return deck;
    }
    // Starts the part above a part with nothing of its own.
    static void start(std::int32_t part)
    {
        PartStack* stack = dbGetPartState();
        std::memset(stack->stack, 0, sizeof stack->stack);
        stack->stack[0] = kPartNoEntry;
        stack->depth = 0;
        ASSERT_TRUE(partShift(part, 0, nullptr));
    }
    // The deck select is open; Return chooses the cursor deck, after `downs` moves.
    static void chooseDeck(int downs)
    {
        ASSERT_TRUE(reaches("DeckChoiceWait"));
        DeckWork* w = deckGetWork();
        ASSERT_TRUE(framesUntil([w] {
            return w->deckSelect.layout != nullptr && tiGetLayoutState(w->deckSelect.layout) == kTiLayoutOpen;
        }));
        for (int i = 0; i < downs; ++i)
            press({kUsageDown});
        press({kUsageReturn});
    }
    static void cancelDeckChoice()
    {
        ASSERT_TRUE(reaches("DeckChoiceWait"));
        DeckWork* w = deckGetWork();
        ASSERT_TRUE(framesUntil([w] {
            return w->deckSelect.layout != nullptr && tiGetLayoutState(w->deckSelect.layout) == kTiLayoutOpen;
        }));
        const testsupport::ScreenPoint p = testsupport::cardScreenButton(testsupport::button::kCancel);
        pointTo(960, 540);
        frames(2);
        pointTo(p.x, p.y);
        click(p.x, p.y);
        frames(2);
    }
    static const SysMessBox* deckBox()
    {
        const DeckWork* w = deckGetWork();
        return w != nullptr ? &w->box : nullptr;
    }
    static const char* boxText() { return messBoxText(deckBox()); }
    // Frames until the part's box shows battle text n, then a few so it takes keys.
    static bool boxShows(int text) { return messBoxShows(deckBox, dbGetStrBattle(text)); }
    static void answerYes()
    {
        press({kUsageLeft});
        press({kUsageReturn});
    }
    static bool heard(std::int32_t sound)
    {
        return std::find(g_deckSounds.begin(), g_deckSounds.end(), sound) != g_deckSounds.end();
    }
    // The editor is up: panels open and slid in.
    static bool editorReady()
    {
        if (!reaches("Editor"))
            return false;
        frames(26);
        return true;
    }
    // Centre of a panel's cell in layout units.
    static void cellCentre(std::int32_t panel, std::int32_t cell, float* x, float* y)
    {
        const SysSelectBox& b = deckGetWork()->panels[panel].box;
        *x = static_cast<float>(b.x) * 32.0f + static_cast<float>(cell % b.columns) * b.cellWidth + b.cellWidth * 0.5f;
        *y = static_cast<float>(b.y) * 32.0f + static_cast<float>(cell / b.columns) * b.cellHeight +
             b.cellHeight * 0.5f + b.scroll;
    }
    static void clickLayout(float x, float y)
    {
        pointTo(layoutToScreenX(x), layoutToScreenY(y));
        click(layoutToScreenX(x), layoutToScreenY(y));
    }
    static void clickButton(const SysBtnWin& button)
    {
        clickLayout(static_cast<float>(button.x) + button.w * 0.5f, static_cast<float>(button.y) + button.h * 0.5f);
    }
    // A touch from a panel's cell to (x, y), held over a few frames, then let go.
    static void drag(std::int32_t panel, std::int32_t cell, float toX, float toY, int holdFrames = 4)
    {
        float x = 0, y = 0;
        cellCentre(panel, cell, &x, &y);
        testsupport::postLayoutDrag(3, x, y, x, y, 0);
        frame();
        const float midX = (x + toX) * 0.5f, midY = (y + toY) * 0.5f;
        testsupport::postLayoutDrag(3, x, y, midX, midY, 0);
        frame();
        for (int i = 0; i < holdFrames; ++i) {
            testsupport::postLayoutDrag(3, x, y, toX, toY, 0);
            frame();
        }
        frame(); // let go
        frame();
    }
    // The next presented frame (640 x 360) with the highlights' pulse at a fixed phase.
    static testsupport::Image shot()
    {
        const UiPulseClock clock = uiPulseSetClock([]() -> std::uint64_t { return 0; });
        framecapture::CaptureInstalled capture;
        framecapture::g_capture.wanted = true;
        frame();
        uiPulseSetClock(clock);
        return framecapture::g_capture.picture;
    }
    static ::testing::AssertionResult looksLike(const testsupport::Image& picture, const char* name)
    {
        if (picture.width != framecapture::kPictureWidth)
            return ::testing::AssertionFailure() << "no frame was presented";
        return testsupport::matchesExpectedImage(picture, "GameLayer/cards/frame", name, 16);
    }
    static void arrowCentre(float* x, float* y)
    {
        float ax = 0, ay = 0, aw = 0, ah = 0;
        deckArrowRect(deckGetWork(), &ax, &ay, &aw, &ah);
        *x = ax + aw * 0.5f;
        *y = ay + ah * 0.5f;
    }
};

} // namespace

TEST_F(CardDeckFrame, AThirtyCardDeckEditedByPadIsSavedAndReloadsIdentical)
{
    makeDeck(0, "Main", thirtyCards());
    makeDeck(1, "Side", {screenCardId(1)});
    ASSERT_TRUE(dbSelectDeck(0));
    start(kPartDeckEdit);
    chooseDeck(0);
    ASSERT_TRUE(editorReady());
    DeckWork* w = deckGetWork();
    EXPECT_EQ(w->selectedDeck, 0);
    EXPECT_EQ(w->edit.deck.count, 30u);
    ASSERT_EQ(w->edit.stock.shownCount, 2u) << "only rows 5 and 10 have free copies";
    EXPECT_EQ(w->panels[0].box.count, 40);
    EXPECT_EQ(w->panels[1].box.count, 2);
    EXPECT_NE(w->panels[0].info, nullptr);
    EXPECT_NE(w->panels[1].info, nullptr);
    EXPECT_EQ(w->panels[0].infoItems[0].colorIndex, 0) << "30 cards: white";

    // Pad 0x4000 on the deck panel removes slot 0's card: 29, shown in red.
    press({kUsageSpaceKey});
    EXPECT_EQ(w->edit.deck.count, 29u);
    EXPECT_EQ(w->edit.deck.cardIds[0], 0u);
    EXPECT_EQ(w->edit.stock.shownCount, 3u);
    EXPECT_EQ(w->panels[1].box.count, 3);
    EXPECT_EQ(w->panels[0].infoItems[0].colorIndex, 6) << "29 cards: red";

    // The current deck may not be finished with 29 cards.
    clickButton(w->buttons[kDeckBtnFinish]);
    ASSERT_TRUE(boxShows(kDeckTextTooFewCurrent));
    press({kUsageReturn});
    ASSERT_TRUE(reaches("Editor"));

    // Right along the top row, then across into the stock (code 11).
    for (int i = 0; i < 3; ++i)
        press({kUsageRight});
    EXPECT_EQ(w->focus, kDeckPanelStock);
    EXPECT_EQ(w->panels[1].box.selection, 0) << "the stock's inner edge cell at that height";
    // The second shown entry is row 5, a rarity-1 card.
    press({kUsageRight});
    const std::int32_t entry = deckStockShownEntry(&w->edit.stock, w->panels[1].box.selection);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(w->edit.stock.entries[entry].cardId, screenCardId(5));
    press({kUsageSpaceKey});
    EXPECT_EQ(w->edit.deck.count, 30u);
    EXPECT_EQ(w->edit.deck.cardIds[0], screenCardId(5)) << "into the first empty slot";
    EXPECT_EQ(w->panels[0].box.selection, 0);
    const DeckEditData edited = w->edit.deck;

    clickButton(w->buttons[kDeckBtnFinish]);
    ASSERT_TRUE(boxShows(kDeckTextSave));
    answerYes();
    cancelDeckChoice();
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
    EXPECT_TRUE(systemDataSaved());

    DeckEditWork reloaded{};
    reloaded.deckIndex = 0;
    ASSERT_TRUE(deckEditLoad(&reloaded, kDeckSortKeepOrder, 0));
    EXPECT_EQ(reloaded.deck.count, 30u);
    std::vector<std::uint32_t> a(edited.cardIds, edited.cardIds + kDeckEditSlots);
    std::vector<std::uint32_t> b(reloaded.deck.cardIds, reloaded.deck.cardIds + kDeckEditSlots);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(dbGetDeckData(0)->name, "Main");
}

TEST_F(CardDeckFrame, TouchDragsToTheArrowAddAndRemoveAndAShortDragOnlyScrolls)
{
    makeDeck(0, "Main", {screenCardId(1), screenCardId(2)});
    start(kPartDeckEdit);
    chooseDeck(0);
    ASSERT_TRUE(editorReady());
    DeckWork* w = deckGetWork();
    ASSERT_EQ(w->edit.deck.count, 2u);
    float ax = 0, ay = 0;
    arrowCentre(&ax, &ay);

    // Stock cell 0 onto the arrow: added.
    const std::uint32_t shown = w->edit.stock.shownCount;
    const std::uint32_t first = w->edit.stock.entries[deckStockShownEntry(&w->edit.stock, 0)].cardId;
    ASSERT_NE(first, screenCardId(2));
    drag(kDeckPanelStock, 0, ax, ay);
    ASSERT_TRUE(reaches("Editor"));
    EXPECT_EQ(w->edit.deck.count, 3u);
    EXPECT_EQ(w->edit.deck.cardIds[2], first);
    EXPECT_EQ(w->focus, kDeckPanelDeck) << "the arrow hands the focus to the other panel";
    EXPECT_EQ(w->panels[1].touchFlags, 0u);
    EXPECT_EQ(w->edit.stock.shownCount, shown);

    // Deck cell 1 (row 2) onto the arrow: removed, a hole left.
    drag(kDeckPanelDeck, 1, ax, ay);
    EXPECT_EQ(w->edit.deck.count, 2u);
    EXPECT_EQ(w->edit.deck.cardIds[1], 0u);
    EXPECT_EQ(w->focus, kDeckPanelStock);

    // Less than half a cell toward the other panel: nothing moves.
    float x = 0, y = 0;
    cellCentre(kDeckPanelDeck, 0, &x, &y);
    drag(kDeckPanelDeck, 0, x + 40.0f, y);
    EXPECT_EQ(w->edit.deck.count, 2u);
    EXPECT_EQ(w->focus, kDeckPanelDeck) << "the touched panel takes the focus";
    EXPECT_EQ(w->panels[0].touchFlags, 0u);

    // A stock card dropped on deck cell 1: put there.
    float dx = 0, dy = 0;
    cellCentre(kDeckPanelDeck, 1, &dx, &dy);
    const std::uint32_t dropped = w->edit.stock.entries[deckStockShownEntry(&w->edit.stock, 0)].cardId;
    drag(kDeckPanelStock, 0, dx, dy);
    EXPECT_EQ(w->edit.deck.count, 3u);
    EXPECT_EQ(w->edit.deck.cardIds[1], dropped);

    clickButton(w->buttons[kDeckBtnFinish]);
    ASSERT_TRUE(boxShows(kDeckTextSave));
    press({kUsageReturn}); // the default: "no"
    cancelDeckChoice();
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
    EXPECT_EQ(dbGetDeckCardCount(dbGetDeckData(0)), 2u) << "not saved";
}

TEST_F(CardDeckFrame, ANewDeckNeedsAFreeRecordAndAName)
{
    // All 99 records in use: message 55, and the part leaves.
    for (std::int32_t i = 0; i < kDeckCount; ++i)
        makeDeck(i, "Full", {screenCardId(1)});
    start(kPartDeckNew);
    ASSERT_TRUE(boxShows(kDeckTextNoFreeDeck));
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
    for (std::int32_t i = 0; i < kDeckCount; ++i)
        ASSERT_STREQ(dbGetDeckData(i)->name, "Full") << i;

    // Record 7 free: claimed, named, edited.
    dbClearDeck(dbGetDeckData(7));
    start(kPartDeckNew);
    ASSERT_TRUE(reaches("NameWait"));
    DeckWork* w = deckGetWork();
    EXPECT_EQ(w->selectedDeck, 7);
    EXPECT_TRUE(dbDeckFlagBit1(dbGetDeckData(7))) << "claimed";
    EXPECT_STREQ(w->entry.initialText, dbGetStrBattle(kDeckTextNewName));
    EXPECT_STREQ(w->entry.title, dbGetStrBattle(kDeckTextNewTitle));
    EXPECT_EQ(w->entry.maxLength, kDeckNameCharacters);
    ASSERT_TRUE(framesUntil([w] { return w->entry.buttons[0].window != nullptr; }));
    frames(2);
    clickButton(w->entry.buttons[0]); // accepted as it stands
    ASSERT_TRUE(editorReady());
    EXPECT_STREQ(dbGetDeckData(7)->name, dbGetStrBattle(kDeckTextNewName));
    EXPECT_EQ(w->edit.deck.count, 0u);
    // An empty deck may be kept; part 19 leaves after the editor.
    clickButton(w->buttons[kDeckBtnFinish]);
    ASSERT_TRUE(boxShows(kDeckTextSave));
    answerYes();
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
    EXPECT_TRUE(systemDataSaved());
}

TEST_F(CardDeckFrame, DeletingTheCurrentDeckIsRefusedAndAnotherIsClearedAndSaved)
{
    makeDeck(0, "Main", thirtyCards());
    makeDeck(1, "Side", {screenCardId(2)});
    ASSERT_TRUE(dbSelectDeck(0));
    start(kPartDeckDelete);
    chooseDeck(0);
    ASSERT_TRUE(boxShows(kDeckTextCurrentDeck));
    press({kUsageReturn});
    EXPECT_STREQ(dbGetDeckData(0)->name, "Main");
    chooseDeck(1); // the cursor starts on the deck chosen last
    ASSERT_TRUE(boxShows(kDeckTextDelete));
    press({kUsageReturn}); // "no"
    EXPECT_STREQ(dbGetDeckData(1)->name, "Side");
    EXPECT_FALSE(systemDataSaved());
    chooseDeck(0);
    ASSERT_TRUE(boxShows(kDeckTextDelete));
    answerYes();
    ASSERT_TRUE(reaches("DeckChoiceWait"));
    EXPECT_FALSE(dbDeckFlagBit1(dbGetDeckData(1)));
    EXPECT_EQ(dbGetDeckCardCount(dbGetDeckData(1)), 0u);
    EXPECT_TRUE(systemDataSaved());
    cancelDeckChoice();
}

TEST_F(CardDeckFrame, RenamingWritesTheNameAndChoosingLeaves)
{
    makeDeck(0, "Main", thirtyCards());
    start(kPartDeckRename);
    chooseDeck(0);
    ASSERT_TRUE(reaches("NameWait"));
    DeckWork* w = deckGetWork();
    EXPECT_STREQ(w->entry.initialText, "Main");
    EXPECT_STREQ(w->entry.title, dbGetStrBattle(kDeckTextRenameTitle));
    ASSERT_TRUE(framesUntil([w] { return w->entry.buttons[0].window != nullptr; }));
    frames(2);
    std::snprintf(dbGetDeckData(0)->name, sizeof dbGetDeckData(0)->name, "Stale"); // the entry's text is written back
    clickButton(w->entry.buttons[0]);
    ASSERT_TRUE(reaches("DeckChoiceWait"));
    EXPECT_STREQ(dbGetDeckData(0)->name, "Main");
    EXPECT_TRUE(systemDataSaved());
    cancelDeckChoice();
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));

    // Part 9: a choice ends the part.
    start(kPartDeckChoose);
    chooseDeck(0);
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
}

TEST_F(CardDeckFrame, TheEditorRefusesAFourthCopyAFourthRarityOneCardAndAFullDeckWithTheirTexts)
{
    // Rows 5 and 10 are the rarity-1 cards; row 5 is owned four times. The
    // saved 40-card deck breaks the rules as it stands: a load takes it whole.
    struct Case {
        const char* what;
        std::vector<std::uint32_t> deck;
        std::uint32_t added; // the stock card added by the button
        int text;
    };
    const std::vector<std::uint32_t> fortyOfRow1(40, screenCardId(1));
    const Case cases[] = {
        {"a fourth copy", {screenCardId(5), screenCardId(5), screenCardId(5)}, 5, kDeckTextCopies},
        {"a fourth rarity-1 card", {screenCardId(5), screenCardId(5), screenCardId(10)}, 10, kDeckTextRarity1},
        {"a forty-first card", fortyOfRow1, 2, kDeckTextTooMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDeck(0, "Main", c.deck);
        start(kPartDeckEdit);
        chooseDeck(0);
        ASSERT_TRUE(editorReady());
        DeckWork* w = deckGetWork();
        std::int32_t shown = -1;
        for (std::uint32_t s = 0; s < w->edit.stock.shownCount; ++s)
            if (w->edit.stock.entries[w->edit.stock.shown[s]].cardId == screenCardId(c.added))
                shown = static_cast<std::int32_t>(s);
        ASSERT_GE(shown, 0) << "the card has a free copy";
        // The pad takes the cursor there from the stock's first cell.
        SysSelectBox& stock = w->panels[kDeckPanelStock].box;
        sysSelectBoxSelect(&stock, 0);
        deckSetFocus(w, kDeckPanelStock);
        frame();
        for (std::int32_t i = 0; i < shown / stock.columns; ++i)
            press({kUsageDown});
        for (std::int32_t i = 0; i < shown % stock.columns; ++i)
            press({kUsageRight});
        ASSERT_EQ(stock.selection, shown);
        const DeckEditData before = w->edit.deck;
        const std::uint32_t shownBefore = w->edit.stock.shownCount;
        g_deckSounds.clear();
        press({kUsageSpaceKey}); // add by button
        ASSERT_TRUE(boxShows(c.text)) << boxText();
        EXPECT_TRUE(heard(6));
        EXPECT_EQ(0, std::memcmp(&before, &w->edit.deck, sizeof before)) << "the deck is as it was";
        EXPECT_EQ(w->edit.stock.shownCount, shownBefore);
        press({kUsageReturn});
        ASSERT_TRUE(reaches("Editor"));
        frames(2);

        clickButton(w->buttons[kDeckBtnFinish]);
        ASSERT_TRUE(boxShows(kDeckTextSave));
        press({kUsageReturn}); // the default: "no"
        cancelDeckChoice();
        ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
        EXPECT_EQ(dbGetDeckCardCount(dbGetDeckData(0)), static_cast<std::uint32_t>(c.deck.size()));
    }
}

TEST_F(CardDeckFrame, TypedNamesAreKeptToSixteenCharactersAndAnEmptyOneIsAskedForAgain)
{
    // Backspaces clear the entry's text, then one character at a time is
    // typed; the window's turn hands keys and text to the open entry.
    auto typingFrame = [] {
        frame();
        imeProcessEvents();
    };
    auto retype = [typingFrame](std::size_t erase, const char* typed) {
        for (std::size_t i = 0; i < erase; ++i) {
            platform::injectKey(kUsageBackspace, true);
            typingFrame();
            platform::injectKey(kUsageBackspace, false);
            typingFrame();
        }
        for (const char* c = typed; *c != '\0'; ++c) {
            platform::injectTextInput(std::string(1, *c));
            typingFrame();
        }
        typingFrame();
    };
    auto entryOpen = [] {
        if (!reaches("NameWait"))
            return false;
        DeckWork* w = deckGetWork();
        const bool made = framesUntil([w] { return w->entry.buttons[0].window != nullptr; });
        frames(2);
        return made;
    };

    // The game's window turn hands keys to the entry every frame and drops
    // them while none is open; the frames of earlier tests left theirs queued.
    imeProcessEvents();

    // Renaming: an empty name is refused with text 54 and the entry opens again.
    makeDeck(0, "Main", thirtyCards());
    start(kPartDeckRename);
    chooseDeck(0);
    ASSERT_TRUE(entryOpen());
    DeckWork* w = deckGetWork();
    retype(4, "");
    clickButton(w->entry.buttons[0]);
    ASSERT_TRUE(boxShows(kDeckTextNoName));
    EXPECT_STREQ(dbGetDeckData(0)->name, "Main");
    press({kUsageReturn});
    ASSERT_TRUE(entryOpen());
    EXPECT_STREQ(w->entry.initialText, "Main") << "the entry starts again from the deck's name";
    retype(4, "Aqua Deck Seventeen");
    clickButton(w->entry.buttons[0]);
    ASSERT_TRUE(reaches("DeckChoiceWait"));
    EXPECT_STREQ(dbGetDeckData(0)->name, "Aqua Deck Sevent") << "16 characters";
    EXPECT_TRUE(systemDataSaved());
    cancelDeckChoice();
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));

    // A new deck takes the typed name and goes on into the editor.
    imeProcessEvents();
    start(kPartDeckNew);
    ASSERT_TRUE(entryOpen());
    w = deckGetWork();
    const std::int32_t claimed = w->selectedDeck;
    retype(std::strlen(dbGetStrBattle(kDeckTextNewName)), "Blaze");
    clickButton(w->entry.buttons[0]);
    ASSERT_TRUE(editorReady());
    EXPECT_STREQ(dbGetDeckData(claimed)->name, "Blaze");
    clickButton(w->buttons[kDeckBtnFinish]);
    ASSERT_TRUE(boxShows(kDeckTextSave));
    press({kUsageReturn}); // "no": the record keeps its name, no cards
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
    EXPECT_STREQ(dbGetDeckData(claimed)->name, "Blaze");
    EXPECT_TRUE(dbDeckFlagBit1(dbGetDeckData(claimed)));
}

TEST_F(CardDeckFrame, ChoosingADeckDrawsNoHeaderAndAFailedTextureDoesNotHoldTheStart)
{
    // The header strips are 64 rows of the atlas a part from part 18 on; part
    // 9 has none, and its start still goes on once the background is drawn.
    makeDeck(0, "Main", thirtyCards());
    struct Case {
        std::int32_t part;
        bool header;
    };
    for (const Case c : {Case{kPartDeckChoose, false}, Case{kPartDeckEdit, true}}) {
        SCOPED_TRACE(c.part);
        start(c.part);
        ASSERT_TRUE(reaches("DeckChoiceWait"));
        EXPECT_EQ(deckGetWork()->drawn, kDeckBackgroundDrawn | kDeckHeaderDrawn);
        frames(30);
        const testsupport::Image picture = shot();
        ASSERT_EQ(picture.width, framecapture::kPictureWidth);
        // Layout (8, 8) and (188, 56), inside the strip (screen = 2 x layout, y - 4; the picture a third of it).
        for (const auto& [x, y] : {std::pair{5, 4}, std::pair{125, 36}}) {
            const std::uint8_t* p = picture.pixel(x, y);
            const bool background = p[0] == 70 && p[1] == 50 && p[2] == 40;
            EXPECT_EQ(background, !c.header) << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        }
        cancelDeckChoice();
        ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
    }

    // Both textures failed while the part waits for them: they count as
    // ready and drawn, and the deck choice opens within a few frames.
    start(kPartDeckEdit);
    ASSERT_TRUE(reaches("StartTextures"));
    DeckWork* w = deckGetWork();
    for (GptTexture** texture : {&w->bgTexture, &w->atlas}) {
        gptReleaseTexture(*texture);
        *texture = gptCreateTexture("failed", 0, 0);
        ASSERT_TRUE(gptTextureIsFailed(*texture));
    }
    int waited = 0;
    while (state() != "DeckChoiceWait" && waited < 120) {
        frame();
        ++waited;
    }
    EXPECT_EQ(state(), "DeckChoiceWait") << "after " << waited << " frames";
    EXPECT_EQ(w->drawn, kDeckBackgroundDrawn | kDeckHeaderDrawn);
    cancelDeckChoice();
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
}

TEST_F(CardDeckFrame, ADeckWithoutManaCostsShowsAnEmptyManaChartWithItsTypeCounts)
{
    // Rows 6 and 12 cost 0 and are of types 2 and 4.
    for (std::uint32_t row : {6u, 12u})
        ASSERT_EQ(dbGetCardRootMana(dbGetCardRootById(screenCardId(row))), 0) << row;
    makeDeck(0, "Main", {screenCardId(6), screenCardId(6), screenCardId(6), screenCardId(12), screenCardId(12)});
    start(kPartDeckEdit);
    chooseDeck(0);
    ASSERT_TRUE(editorReady());
    DeckWork* w = deckGetWork();
    clickButton(w->buttons[kDeckBtnChart]);
    ASSERT_TRUE(reaches("Chart"));
    frames(10);
    ASSERT_NE(w->chart.base, nullptr);
    EXPECT_EQ(w->chart.costCount, 0) << "no cost row";
    EXPECT_EQ(w->chart.items[0], nullptr);
    EXPECT_STREQ(w->chart.typeTexts[0], "0");
    EXPECT_STREQ(w->chart.typeTexts[1], "3");
    EXPECT_STREQ(w->chart.typeTexts[2], "0");
    EXPECT_STREQ(w->chart.typeTexts[3], "2");
    press({kUsageBackspace});
    ASSERT_TRUE(reaches("Editor"));
    EXPECT_EQ(w->chart.base, nullptr);

    clickButton(w->buttons[kDeckBtnFinish]);
    ASSERT_TRUE(boxShows(kDeckTextSave));
    press({kUsageReturn}); // the default: "no"
    cancelDeckChoice();
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
}

TEST_F(CardDeckFrame, TheLayoutPartCyclesAPanelPastTheWideLayoutsWhileTheOtherIsWide)
{
    // A fresh system area: both slots zero, repaired before the panels open.
    std::memset(dbGetConfigSlot(0), 0, sizeof(ConfigSlot));
    std::memset(dbGetConfigSlot(1), 0, sizeof(ConfigSlot));
    start(kPartDeckLayout);
    ASSERT_TRUE(reaches("LayoutPoll"));
    frames(10);
    DeckWork* w = deckGetWork();
    EXPECT_EQ(w->panels[0].box.count, 40) << "40 empty frames";
    EXPECT_EQ(w->panels[1].box.count, 40);
    EXPECT_EQ(dbGetConfigSlot(0)->cellWidth, 114);
    EXPECT_EQ(dbGetConfigSlot(1)->x, 18);
    clickButton(w->layoutButtons[0]);
    EXPECT_EQ(dbGetConfigSlot(0)->layout, 1u);
    EXPECT_EQ(w->panels[0].box.columns, 4) << "reopened at the new layout";
    frames(10);
    clickButton(w->layoutButtons[1]);
    EXPECT_EQ(dbGetConfigSlot(1)->layout, 2u) << "1 is passed over";
    frames(10);
    clickButton(w->layoutButtons[1]);
    EXPECT_EQ(dbGetConfigSlot(1)->layout, 0u) << "3 is passed over";
    frames(10);
    clickButton(w->backButton);
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
    EXPECT_TRUE(systemDataSaved());
    EXPECT_EQ(dbGetConfigSlot(0)->layout, 1u);
}

namespace {

// The editor with the deck panel at layout 0 and the stock at layout 3 while a
// stock card is dragged, then the mana chart of the deck.
TEST_F(CardDeckFrame, TheEditorAtLayoutsZeroAndThreeWithADraggedCardAndTheManaChart)
{
    deckLayoutApply(kDeckPanelDeck, 0);
    deckLayoutApply(kDeckPanelStock, 3);
    makeDeck(0, "Main", thirtyCards());
    ASSERT_TRUE(dbSelectDeck(0));
    start(kPartDeckEdit);
    chooseDeck(0);
    ASSERT_TRUE(editorReady());
    DeckWork* w = deckGetWork();
    frames(20); // the card pictures load

    // A stock card held above the middle of the screen.
    float x = 0, y = 0;
    cellCentre(kDeckPanelStock, 0, &x, &y);
    const float toX = 480, toY = 395; // below the arrow, above the buttons
    testsupport::postLayoutDrag(3, x, y, x, y, 0);
    frame();
    testsupport::postLayoutDrag(3, x, y, (x + toX) * 0.5f, (y + toY) * 0.5f, 0);
    frame();
    for (int i = 0; i < 3; ++i) {
        testsupport::postLayoutDrag(3, x, y, toX, toY, 0);
        frame();
    }
    testsupport::postLayoutDrag(3, x, y, toX, toY, 0);
    const testsupport::Image dragged = shot();
    EXPECT_NE(w->panels[kDeckPanelStock].touchFlags & kDeckPanelDragging, 0) << "the card is being dragged";
    frames(3); // let go away from the panels and the arrow
    EXPECT_TRUE(looksLike(dragged, "deck_editor_layouts_0_3"));
    EXPECT_EQ(w->edit.deck.count, 30u) << "dropped off the panels: nothing changes";

    clickButton(w->buttons[kDeckBtnChart]);
    ASSERT_TRUE(reaches("Chart"));
    frames(20);
    EXPECT_TRUE(looksLike(shot(), "deck_mana_chart"));
    press({kUsageBackspace});
    ASSERT_TRUE(reaches("Editor"));

    clickButton(w->buttons[kDeckBtnFinish]);
    ASSERT_TRUE(boxShows(kDeckTextSave));
    press({kUsageReturn}); // the default: "no"
    cancelDeckChoice();
    ASSERT_TRUE(framesUntil([] { return deckGetWork() == nullptr; }));
}

} // namespace
