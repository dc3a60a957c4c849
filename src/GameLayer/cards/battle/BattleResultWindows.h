// The battle's rule and result windows: the rule choice (a comment window
// over one button per offered rule), the chosen rules side by side, and the
// result's title, rank, money, points, reward list, ring information and
// message. Windows are placed in layout units (the rule windows at the
// layout's centre and quarters) and drawn from the battle sheet; with no
// battle or no result data the operations do nothing. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct BattleRule;
struct EnemyRuleChoice;
struct SysBtnWin;
struct SysScrollList;
struct Wnd;

// A reward row's text buffer.
inline constexpr std::size_t kBattleRewardTextSize = 132;

// The rule choice: a comment window with the text and one button per used
// choice of the opponent's record, the selected one lit.
void batOpenRuleChoice(const char* text, const EnemyRuleChoice* choice, int used, int selection);
// The choice's input each frame: the chosen index, or -1 while none is chosen.
int batRuleChoiceInput();
void batCloseRuleChoice();
// The rule of player p in a rule result window on side 0 (left quarter), 1
// (centre, the network display) or 2 (right quarter); sides 0 and 1 share
// one window, so opening the second closes the shown results first.
void batOpenRuleResult(int p, int side);
void batCloseRuleResults();
// The result: for battle kinds 1-3 with rewards the list and its rows, for
// the network kinds the ring information; the money, point, title, rank
// title and rank windows.
void batOpenResultWindows();
void batOpenResultRankWindows();
void batOpenResultRingInfo();
void batCloseResultRingInfo();
// A message window with the text and a ring stone (-1 none), replacing the last.
void batShowResultMessage(const char* text, std::int32_t stone);
void batCloseResultMessage();
// Closes every result window, the OK button and the result backdrop bit.
void batCloseResultWindows();
// Each frame while the list is open: the rows follow the list's drawn position.
void batUpdateResultList();
// Sets the field view's capture backdrop bit; true.
bool batShowCaptureBackdrop();
// "%s%s" of the name and the suffix into out, cut at a whole character when
// it does not fit; empty without a name.
void batFormatRewardText(char* out, std::size_t size, const char* name, const char* suffix);
// The result list's per-frame input: a touch scroll (true: the state stays)
// and the pad paging it (the rows follow with batUpdateResultList).
bool batResultListTouch();
void batResultListPage();

// What the windows show, for tests and tools: a snapshot taken at the call.
struct BattleResultWindowsView {
    Wnd* title;
    Wnd* rankTitle;
    Wnd* rank;
    Wnd* money;
    Wnd* points;
    Wnd* listBack;
    Wnd* message;
    Wnd* rows[15];
    const SysScrollList* list;
    const char* rowTexts[15];
};
const BattleResultWindowsView* batGetResultWindows();
struct BattleRuleWindowsView {
    Wnd* comment;
    SysBtnWin* buttons[3];
    Wnd* results[2];
    const BattleRule* resultRules[2];
    std::uint32_t count;
    std::uint32_t selected;
};
const BattleRuleWindowsView* batGetRuleWindows();
