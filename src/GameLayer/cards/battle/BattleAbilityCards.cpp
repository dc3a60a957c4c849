// Card-list abilities (types 304..314): cards between a player's deck, hand
// and discard pile, chosen at random, from the top of the deck, or by player
// 0 in a ten-second choice.
#include <algorithm>
#include <cstring>

#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleClock.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// Compared with choiceTime, which grows by batFrameFactor() on each poll, so the limit follows the
// frame factor and not the number of polls.
constexpr float kChoiceFrames = 600.0f; // ten seconds at 60 frames a second
constexpr int kSoundChoose = 0;
constexpr int kSoundUnchoose = 2;

// The order matters: choiceList uses the value as an index into kListFlag and kListName, so a new
// or moved entry has to be matched there.
enum class Pile { Hand, Discard, Deck };

// Any side other than 1 counts as player 0, so the result is a valid player index and 1 -
// ownerOf(work) is the opponent.
int ownerOf(const AbilityWork* work) { return work->side == 1 ? 1 : 0; }

// The player whose lists the ability changes: flag 0x2 (the opponent) wins
// over 0x1 (the owner); -1 with neither.
int affectedPlayer(const AbilityWork* work)
{
    // With owner 1 and flag 0x2 the answer is player 0; with both flags set the opponent is still
    // the one taken.
    const std::uint32_t flags = batAbilityWorkTargetFlags(work);
    if ((flags & kAbilityTargetOpponent) != 0)
        return 1 - ownerOf(work);
    if ((flags & kAbilityTargetOwn) != 0)
        return ownerOf(work);
    return -1;
}

// Hands out the list itself, so whatever a caller moves or clears changes the battle at once.
// Callers screen out player -1 first and check the result for null.
BattleCardList* pileOf(int p, Pile pile)
{
    switch (pile) {
    case Pile::Hand: return batGetHandOf(p);
    case Pile::Discard: return batGetDiscardOf(p);
    case Pile::Deck: return batGetDeck(batGetPlayerData(p));
    }
    return nullptr;
}

// The name only feeds the diagnostics of choiceList. The deck has no player choice, so choice
// makes no difference for it.
const char* nameOf(Pile pile, bool choice)
{
    switch (pile) {
    case Pile::Hand: return choice ? "batProcAbiHandCreateSelect" : "batProcAbiHandSelectRandom";
    case Pile::Discard: return choice ? "batProcAbiDiscardCreateSelect" : "batProcAbiDiscardSelectRandom";
    case Pile::Deck: return "batProcAbiDeckSelectRandom";
    }
    return "";
}

// The list a choice takes its cards from, or null (with its diagnostic)
// when the ability does not name that list or names both sides.
BattleCardList* choiceList(const AbilityWork* work, Pile pile, bool choice, int* player)
{
    static constexpr std::uint32_t kListFlag[3] = {kAbilityTargetHand, kAbilityTargetDiscard, kAbilityTargetDeck};
    static constexpr const char* kListName[3] = {"Hand", "Discard", "Deck"};
    const std::uint32_t flags = batAbilityWorkTargetFlags(work);
    const int i = static_cast<int>(pile);
    if ((flags & kListFlag[i]) == 0) {
        diagPrint("%s : target not %s !!\n", nameOf(pile, choice), kListName[i]);
        return nullptr;
    }
    // affectedPlayer would quietly settle on the opponent here, but a choice draws on a single
    // list, so an ability naming both sides is refused before that.
    if ((flags & kAbilityTargetOwn) != 0 && (flags & kAbilityTargetOpponent) != 0) {
        diagPrint("%s : target Myself and Enemy !!\n", nameOf(pile, choice));
        return nullptr;
    }
    *player = affectedPlayer(work);
    // With neither side flag *player becomes -1 and the result is null without a message; the
    // caller must test the list before it uses the player.
    return *player >= 0 ? pileOf(*player, pile) : nullptr;
}

// A network opponent's lists are not held on this side: what would be
// chosen there is marked hidden, apart from the count.
bool hiddenFromThisSide(int player) { return player == 1 && batIsNetworkBattle(); }

// Parameter 1 is the number of cards. A negative one counts as zero, which keeps the loop bounds
// and cardCount from going below zero.
int wanted(const AbilityWork* work) { return std::max(work->params[0], 0); }

// The random choice of a hand or discard pile (count positions shuffled,
// each in turn with one drawn from all) or the deck's top cards.
void selectRandom(AbilityWork* work, Pile pile)
{
    // Cleared before the checks, so an early return leaves an empty choice and not the cards of an
    // earlier one.
    work->cardCount = 0;
    work->cardsHidden = false;
    int player = -1;
    BattleCardList* list = choiceList(work, pile, false, &player);
    if (list == nullptr)
        return;
    // The count stays 0 and the flag is set; moveChosen and batProcAbiDeckExecDiscard both stop on
    // cardsHidden, so nothing is moved here for such a list.
    if (hiddenFromThisSide(player)) {
        work->cardsHidden = true;
        return;
    }
    // Packs the pile so that positions 0 to n - 1 hold cards before they are drawn by position.
    // The deck is read as it stands.
    if (pile != Pile::Deck)
        batCompactCards(list);
    const int n = std::min<int>(list->count, kBattleListCapacity);
    const int count = std::min(wanted(work), n);
    if (pile == Pile::Deck) {
        // The top of the deck is the end of the list: with n = 5 and count = 2 the ids come from
        // entries 4 and 3. The cards themselves stay in the deck until the executor runs.
        for (int k = 0; k < count; ++k)
            work->cards[k] = list->cards[n - 1 - k].id;
    } else {
        int positions[kBattleListCapacity];
        for (int k = 0; k < n; ++k)
            positions[k] = k;
        // Swapping keeps positions a permutation, so no position is chosen twice. An empty pile
        // gives count 0, and the draw from 0 to n - 1 is not reached.
        for (int k = 0; k < count; ++k)
            std::swap(positions[k], positions[mgsRandInt(0, n - 1)]);
        // Ids are kept instead of positions, because positions shift as the executor takes cards
        // out; takeById finds each card again by its id.
        for (int k = 0; k < count; ++k)
            work->cards[k] = list->cards[positions[k]].id;
    }
    work->cardCount = count;
}

// The choice is player 0's only when player 0 is a human; any other list
// (or an NPC's) is chosen at random.
bool createSelect(AbilityWork* work, Pile pile)
{
    int player = -1;
    BattleCardList* list = choiceList(work, pile, true, &player);
    if (list == nullptr)
        return false;
    // False tells the caller that no window is open and there is nothing to poll; the random cards
    // are already in the work.
    if (player != 0 || batGetController(batGetPlayerData(0)) != kBattleHuman) {
        selectRandom(work, pile);
        return false;
    }
    // While the choice is open cardCount is the number of marked cards, so it has to start at zero
    // together with the clock.
    work->choiceTime = 0.0f;
    work->cardCount = 0;
    // Must come before the count is compared and the window opens: the cursor position indexes
    // both the list and the marks.
    batCompactCards(list);
    // There is nothing to decide when no card is wanted or the whole pile is. With 3 cards in hand
    // and parameter 1 at 3 or 5, selectRandom takes all three; at 2 the window opens.
    if (work->params[0] <= 0 || work->params[0] >= list->count) {
        selectRandom(work, pile);
        return false;
    }
    batOpenChoiceTimeWindow(work);
    batOpenOkButton();
    if (pile == Pile::Hand) {
        batOpenHandWindow();
        batResetHandChoose();
        batMoveAbilityName(1);
    } else {
        batOpenDiscardViewer(0, kDiscardViewerChoice);
    }
    return true;
}

// Undoes what createSelect opened for the same pile, so a window added there needs its closing
// call here.
void closeChoice(Pile pile)
{
    if (pile == Pile::Hand) {
        batCloseHandWindow();
        batMoveAbilityName(0);
    } else {
        batCloseDiscardViewer();
    }
    batCloseTimeWindow();
    batCloseOkButton();
}

// One byte for each card position of player 0's pile, 1 for chosen. The bytes belong to the hand
// list or the discard viewer, and the result is null when their holder is missing.
std::uint8_t* marksOf(Pile pile)
{
    if (pile == Pile::Hand) {
        BattleHandList* hand = batGetHandList();
        return hand != nullptr ? hand->marks : nullptr;
    }
    BattleScreenData* screen = batGetScreenData();
    return screen != nullptr ? screen->discardViewer.marks : nullptr;
}

// Turns the marks into card ids. The order is that of the list and not of the player's picks:
// marking position 4 and then position 1 yields the card at 1 first.
void decisionSelect(AbilityWork* work, Pile pile)
{
    const std::uint8_t* marks = marksOf(pile);
    BattleCardList* list = pileOf(0, pile);
    work->cardCount = 0;
    work->cardsHidden = false;
    if (marks == nullptr || list == nullptr)
        return;
    for (int i = 0; i < list->count && i < kBattleListCapacity; ++i)
        if (marks[i] == 1 && list->cards[i].id != 0)
            work->cards[work->cardCount++] = list->cards[i].id;
    // A wrong number is only reported; the ids gathered so far remain in the work and will be
    // used.
    if (work->cardCount != work->params[0])
        diagPrint(pile == Pile::Hand ? "batProcAbiHandDecisionSelect : select card number error !!\n"
                                     : "batProcAbiDiscardDecisionSelect : select card number error !!\n");
}

// One frame of the choice: the input marks or unmarks the card under the cursor, then the clock
// advances. It ends when enough cards are marked, on OK, or when time runs out.
bool choosePoll(AbilityWork* work, Pile pile)
{
    // Missing data answers true, here and below, so that the battle state does not wait on a
    // choice that cannot be made.
    if (work == nullptr)
        return true;
    BattleCardList* list = pileOf(0, pile);
    std::uint8_t* marks = marksOf(pile);
    if (list == nullptr || marks == nullptr)
        return true;
    // The hand and the discard viewer have their own input codes; mapping them to decide, cancel
    // and ok lets the rest serve both piles.
    const int input = pile == Pile::Hand ? batChooseHandInput() : batDiscardChooseInput();
    const int decide = pile == Pile::Hand ? kHandChooseCard : kDiscardChooseCard;
    const int cancel = pile == Pile::Hand ? kHandChooseCancel : kDiscardChooseCancel;
    const int ok = pile == Pile::Hand ? kHandChooseOk : kDiscardChooseOk;
    int position = -1;
    if (pile == Pile::Hand) {
        if (const BattleHandList* hand = batGetHandList())
            position = hand->selected;
    } else if (const BattleScreenData* screen = batGetScreenData()) {
        position = screen->discardViewer.cursor;
    }
    // A position past the pile (or the marks) chooses nothing.
    const bool onCard = position >= 0 && position < list->count && position < kBattleListCapacity;
    if (input == decide && onCard) {
        // Deciding on a marked card takes the mark back. Mark and cardCount must change together,
        // since the count alone tells when the choice is complete.
        if (marks[position] == 1) {
            marks[position] = 0;
            --work->cardCount;
            batPlaySE(kSoundUnchoose);
        } else {
            marks[position] = 1;
            ++work->cardCount;
            batPlaySE(kSoundChoose);
            // An equality test is enough: the count rises by one at a time from zero, and
            // createSelect opened the window only for a parameter of at least 1. The marks are
            // read before the window is closed.
            if (work->cardCount == work->params[0]) {
                decisionSelect(work, pile);
                closeChoice(pile);
                return true;
            }
        }
    } else if (input == cancel && onCard && marks[position] == 1) {
        // Cancel only takes back a mark; on an unmarked card it does nothing, and it does not end
        // the choice.
        marks[position] = 0;
        --work->cardCount;
        batPlaySE(kSoundUnchoose);
    }
    work->choiceTime += batFrameFactor();
    // A full set of marks has already returned above, so this is reached with too few. The marks
    // are then dropped and the whole number is drawn anew: with 1 of 2 marked, OK gives two random
    // cards.
    if (work->choiceTime >= kChoiceFrames || input == ok) {
        selectRandom(work, pile);
        batPlaySE(kSoundUnchoose);
        closeChoice(pile);
        return true;
    }
    return false;
}

// Takes the first entry with the id out of the list (cleared, counted,
// packed); false when the list holds none.
bool takeById(BattleCardList* list, std::uint32_t id, BattleCardEntry* out)
{
    // Only the first match goes, so a chosen list holding the same id twice takes two entries in
    // two calls.
    for (int i = 0; i < list->count && i < kBattleListCapacity; ++i)
        if (list->cards[i].id == id) {
            *out = batTakeCardAt(list, i);
            // Packing moves the later entries down, which is harmless to the loop because it
            // returns straight away.
            batCompactCards(list);
            return true;
        }
    return false;
}

// The chosen cards out of one list, each handed to put in order. False (no
// change) without the lists or chosen cards.
template <typename Put>
bool moveChosen(AbilityWork* work, Pile from, int* player, Put put)
{
    *player = affectedPlayer(work);
    BattleCardList* source = *player >= 0 ? pileOf(*player, from) : nullptr;
    if (source == nullptr || work->cardsHidden || work->cardCount <= 0)
        return false;
    // put receives the player along with the card, so the callers' lambdas can look up the
    // destination list without capturing anything.
    const int count = std::min(work->cardCount, kBattleListCapacity);
    for (int i = 0; i < count; ++i) {
        BattleCardEntry entry{};
        // An id no longer in the source is skipped. The result is still true, so the caller goes
        // on to shuffle.
        if (takeById(source, work->cards[i], &entry))
            put(*player, entry);
    }
    return true;
}

void reshuffleDeck(int player) { batShuffleCards(pileOf(player, Pile::Deck)); }

} // namespace

// ---- choices -------------------------------------------------------------------------------------

void batProcAbiHandSelectRandom(AbilityWork* work)
{
    if (work != nullptr)
        selectRandom(work, Pile::Hand);
}

void batProcAbiDiscardSelectRandom(AbilityWork* work)
{
    if (work != nullptr)
        selectRandom(work, Pile::Discard);
}

void batProcAbiDeckSelectRandom(AbilityWork* work)
{
    if (work != nullptr)
        selectRandom(work, Pile::Deck);
}

// For this and the discard version, false covers a missing work, a refused list and a random
// choice alike; only true calls for polling.
bool batProcAbiHandCreateSelect(AbilityWork* work) { return work != nullptr && createSelect(work, Pile::Hand); }
bool batProcAbiDiscardCreateSelect(AbilityWork* work) { return work != nullptr && createSelect(work, Pile::Discard); }
bool batAbilityChooseHandPoll(AbilityWork* work) { return choosePoll(work, Pile::Hand); }
bool batAbilityChooseDiscardPoll(AbilityWork* work) { return choosePoll(work, Pile::Discard); }

void batProcAbiHandDecisionSelect(AbilityWork* work)
{
    if (work != nullptr)
        decisionSelect(work, Pile::Hand);
}

void batProcAbiDiscardDecisionSelect(AbilityWork* work)
{
    if (work != nullptr)
        decisionSelect(work, Pile::Discard);
}

// ---- executors -----------------------------------------------------------------------------------

int batProcAbiHandExec(AbilityWork* work)
{
    if (work == nullptr || batGetMainData() == nullptr)
        return kAbilityNothing;
    int player = -1;
    switch (work->type) {
    case 304:
    case 305: {
        // Leaving here also withholds the mana change of type 305, which comes only with chosen
        // cards.
        if (work->cardsHidden || work->cardCount <= 0)
            break;
        if (work->type == 305) {
            const std::uint32_t flags = batAbilityWorkTargetFlags(work);
            // Parameter 2 is the mana change, given once and not per card; 150 becomes 99, and a
            // negative value is passed on as a loss.
            const int gain = std::clamp(work->params[1], -99, 99);
            for (int p : {ownerOf(work), 1 - ownerOf(work)}) {
                const std::uint32_t flag = p == ownerOf(work) ? kAbilityTargetOwn : kAbilityTargetOpponent;
                if ((flags & flag) == 0)
                    continue;
                batAddMana(batGetStatusOf(p), gain);
                batShowManaChange(p, gain);
            }
        }
        if (moveChosen(work, Pile::Hand, &player,
                       [](int p, const BattleCardEntry& e) { batAddCard(pileOf(p, Pile::Discard), &e); }))
            reshuffleDeck(player);
        break;
    }
    case 306:
        // Each card is returned and its replacement drawn before the next one is handled, so the
        // hand keeps its size as long as the draws and inserts succeed. The shuffle waits until
        // all are done.
        if (moveChosen(work, Pile::Hand, &player, [](int p, const BattleCardEntry& e) {
                batReturnDeckCard(pileOf(p, Pile::Deck), &e, false);
                BattleCardEntry drawn{};
                if (batDrawCard(pileOf(p, Pile::Deck), &drawn))
                    batInsertHandCard(pileOf(p, Pile::Hand), &drawn);
            }))
            reshuffleDeck(player);
        break;
    case 307:
        // Like 306 but without a draw, so the hand shrinks by the cards returned.
        if (moveChosen(work, Pile::Hand, &player,
                       [](int p, const BattleCardEntry& e) { batReturnDeckCard(pileOf(p, Pile::Deck), &e, true); }))
            reshuffleDeck(player);
        break;
    case 308: {
        // Only player 0's hand is redrawn.
        const std::uint32_t flags = batAbilityWorkTargetFlags(work);
        // Player 0's hand can be named from either side: as the owner's with flag 0x1, or as the
        // opponent's with 0x2 when player 1 owns the ability. The work's card list plays no part,
        // as the whole hand goes.
        const bool ownsHand0 = (ownerOf(work) == 0 && (flags & kAbilityTargetOwn) != 0) ||
                               (ownerOf(work) == 1 && (flags & kAbilityTargetOpponent) != 0);
        BattleCardList* hand = batGetHandOf(0);
        BattleCardList* deck = pileOf(0, Pile::Deck);
        if (!ownsHand0 || hand == nullptr || deck == nullptr)
            break;
        // After packing, the first count entries are the cards, and count is also the number to
        // draw again.
        batCompactCards(hand);
        const int count = hand->count;
        if (count == 0)
            break;
        // Unlike 306, the whole hand goes back and the deck is shuffled before the first draw, so
        // a returned card can come straight back.
        for (int i = 0; i < count; ++i) {
            const BattleCardEntry entry = hand->cards[i];
            batReturnDeckCard(deck, &entry, false);
            hand->cards[i] = BattleCardEntry{};
        }
        // The slots were cleared directly, so the count has to be reset by hand before
        // batInsertHandCard fills the list again.
        hand->count = 0;
        batShuffleCards(deck);
        for (int i = 0; i < count; ++i) {
            BattleCardEntry drawn{};
            if (batDrawCard(deck, &drawn))
                batInsertHandCard(hand, &drawn);
        }
        break;
    }
    default: diagPrint("batProcAbiHandExec : type error !! (%d)\n", work->type); break;
    }
    // The answer is the same whether or not cards moved, so a caller cannot read success from it;
    // the other card executors do likewise.
    return kAbilityNothing;
}

int batProcAbiDiscardExec(AbilityWork* work)
{
    if (work == nullptr || batGetMainData() == nullptr)
        return kAbilityNothing;
    int player = -1;
    bool moved = false;
    // 309 brings the chosen cards to the hand, 310 and 311 put them back into the deck. Another
    // type leaves moved false and the deck unshuffled.
    if (work->type == 309)
        moved = moveChosen(work, Pile::Discard, &player,
                           [](int p, const BattleCardEntry& e) { batInsertHandCard(pileOf(p, Pile::Hand), &e); });
    else if (work->type == 310 || work->type == 311)
        moved = moveChosen(work, Pile::Discard, &player,
                           [](int p, const BattleCardEntry& e) { batReturnDeckCard(pileOf(p, Pile::Deck), &e, true); });
    if (moved)
        reshuffleDeck(player);
    return kAbilityNothing;
}

int batProcAbiDeckExec(AbilityWork* work)
{
    if (work == nullptr || batGetMainData() == nullptr)
        return kAbilityNothing;
    // 314 depends on the cards chosen beforehand; 312 and 313 below work from the deck as it is
    // now and ignore the work's card list.
    if (work->type == 314)
        return batProcAbiDeckExecDiscard(work);
    const int player = affectedPlayer(work);
    BattleCardList* deck = player >= 0 ? pileOf(player, Pile::Deck) : nullptr;
    BattleCardList* hand = player >= 0 ? pileOf(player, Pile::Hand) : nullptr;
    if (deck == nullptr || hand == nullptr)
        return kAbilityNothing;
    if (work->type == 312) {
        // The deck limits the draw: parameter 1 at 3 with 2 cards left draws two.
        const int count = std::min<int>(wanted(work), deck->count);
        for (int i = 0; i < count; ++i) {
            BattleCardEntry drawn{};
            if (batDrawCard(deck, &drawn))
                batInsertHandCard(hand, &drawn);
        }
    } else if (work->type == 313) {
        // Moves the cards whose root mana is at most parameter 1. With a parameter of 2 and costs
        // 1, 3, 2, entries 0 and 2 go to the hand and the card of cost 3 stays.
        for (int i = 0; i < kBattleListCapacity && i < deck->count; ++i) {
            const BattleCardEntry entry = deck->cards[i];
            if (entry.id == 0 || dbGetCardRootMana(dbGetCardRootData(entry.index)) > work->params[0])
                continue;
            // The deck entry is cleared only once the hand has accepted the card, so a refused
            // card remains in the deck.
            if (batInsertHandCard(hand, &entry)) {
                deck->cards[i] = BattleCardEntry{};
            }
        }
        // Packed only after the scan: doing it inside the loop would slide the next card into the
        // slot just visited and skip it.
        batCompactCards(deck);
        batShuffleCards(deck);
    }
    return kAbilityNothing;
}

int batProcAbiDeckExecDiscard(AbilityWork* work)
{
    if (work == nullptr || work->cardsHidden)
        return kAbilityNothing;
    const int player = affectedPlayer(work);
    BattleCardList* deck = player >= 0 ? pileOf(player, Pile::Deck) : nullptr;
    BattleCardList* discard = player >= 0 ? pileOf(player, Pile::Discard) : nullptr;
    if (deck == nullptr || discard == nullptr)
        return kAbilityNothing;
    // The smallest of three numbers decides: 2 cards chosen, 3 wanted and 5 in the deck discard
    // two. Only the count of the chosen cards is used; the cards themselves come from batDrawCard
    // and not by id.
    const int count = std::min<int>(std::min(work->cardCount, wanted(work)), deck->count);
    for (int i = 0; i < count; ++i) {
        BattleCardEntry drawn{};
        if (batDrawCard(deck, &drawn))
            batAddCard(discard, &drawn);
    }
    return kAbilityNothing;
}
