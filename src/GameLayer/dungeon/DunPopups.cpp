/*
 * Runs the battle popups (critical, damage numbers, miss, extra move, skill name), the battle
 * start banner and a memory usage graph. Opening a popup resets its static record and loads a
 * layout that carries the record's head as user value. The show, hide and close calls mostly just
 * set request fields, which the layout callback carries out at the next before-draw event, so a
 * popup has to be opened before anything is asked of it. The banner uses an allocated work object
 * instead, freed when its layout is destroyed. The graph stores samples from an exchangeable
 * source and draws them as bars.
 */
#include "GameLayer/dungeon/DunPopups.h"

#include <cstdio>
#include <new>
#include <string>

#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

namespace {

constexpr std::int32_t kPopupPriority = -4510;
constexpr std::int32_t kSkillNamePriority = -4000;
constexpr std::int32_t kBannerPriority = -5000;

CriticalPopup g_critical;
DamagePool g_damagePc;
DamagePool g_damageEnemy{{}, 0, 1};
MissPopup g_miss;
ExtraMovePopup g_extraMove;
SkillNamePopup g_skillName;

enum class PopupKind { Critical, DamagePc, DamageEnemy, Miss, ExtraMove, SkillName, None };

// Finds the kind by comparing addresses, which works because each head sits inside a static record
// that never moves. A head that belongs to no record gives None, and the callback then ignores the
// event.
PopupKind kindOf(const DunPopupHead* head)
{
    if (head == &g_critical.head)
        return PopupKind::Critical;
    if (head == &g_miss.head)
        return PopupKind::Miss;
    if (head == &g_extraMove.head)
        return PopupKind::ExtraMove;
    if (head == &g_skillName.head)
        return PopupKind::SkillName;
    for (const DamagePopup& record : g_damagePc.records)
        if (head == &record.head)
            return PopupKind::DamagePc;
    for (const DamagePopup& record : g_damageEnemy.records)
        if (head == &record.head)
            return PopupKind::DamageEnemy;
    return PopupKind::None;
}

// A caller that passes no done record is never busy, so its open call always resets the popup and
// loads again.
bool busy(const DunPopupDone* done)
{
    return done != nullptr && done->alive == 1;
}

bool load(DunPopupHead& head, DunPopupDone* done, const char* path, std::int32_t priority)
{
    // The done record is cleared before the load starts, so the alive and closed marks of an
    // earlier popup can't be taken for this one's. The head's address goes along as the user value
    // and must stay valid as long as the layout lives.
    head.done = done;
    if (done != nullptr)
        *done = DunPopupDone{};
    head.handle = tilLoad(kArchiveGame, path, priority, dunPopupLayoutCallback, reinterpret_cast<std::intptr_t>(&head));
    return head.handle != nullptr;
}

void sendAnimation(TiLayout* layout, std::int32_t number)
{
    tiSendLayoutMessage(layout, kTiMsgAnimation, &number);
}

void sendFrame(TiLayout* layout, float frame)
{
    tiSendLayoutMessage(layout, kTiMsgFrame, &frame);
}

float longestAnimation(TiLayout* layout)
{
    float length = 0.0f;
    tiGetAnimLengthAll(layout, &length);
    return length;
}

void place(TiPart* part, float x, float y)
{
    if (part != nullptr)
        tiSetPartPosition(part, x, y, 0.0f);
}

// Counts a delay down; true on the frame it reaches 0.
bool countDown(std::int32_t& delay)
{
    // A delay of 3 gives false, false, true; a delay of 0 or less gives true at once and is left
    // unchanged. Callers test their request flag first, so the delay only runs while a request is
    // pending.
    if (delay > 0)
        --delay;
    return delay <= 0;
}

// ---- updates, one per popup kind (TI event 3) ----

void updateCritical(TiLayout* layout)
{
    CriticalPopup& p = g_critical;
    TiPart* block = tiFindLayoutPart(layout, "Block0");
    if (p.head.showRequest != 0) {
        tiShowPart(block);
        sendAnimation(layout, 1);
        p.head.showRequest = 0;
    }
    if (p.head.delayedRequest != 0 && countDown(p.head.delay)) {
        // The popup is ended by jumping its animation to the last frame; Block0 itself is not
        // hidden here. As this follows the show step, an end that falls due in the same update
        // wins.
        sendFrame(layout, longestAnimation(layout));
        p.head.delayedRequest = 0;
    }
    if (p.head.closeRequest != 0) {
        p.head.closeRequest = 0;
        tilCloseLayoutNow(p.head.handle);
    }
    // The position is set again on every update, so new coordinates move a popup that is already
    // showing. A request at (100, 100) puts the block at (80, 120).
    place(block, p.x - 20.0f, p.y + 20.0f);
}

// Called once each time a number appears. Numbers without a character play nothing.
void playNumberEffects(DamagePopup& r, bool enemyPool)
{
    if (r.chr == nullptr)
        return;
    if (r.sound > 0)
        presentation().sndPlaySe(r.sound);
    // In the enemy pool damageShowOnChr may already have played the effect when the number was
    // requested, so effectPlayed holds back a second one. The other pool plays it with each
    // number.
    if (r.effect > 0 && !(enemyPool && r.effectPlayed != 0)) {
        presentation().efcPlayOnChr(r.effect, r.chr);
        r.effectPlayed = 1;
    }
    r.chr->AddToDamageTotal(0);
    r.chr->damageWork[1] = 1;
}

// Takes one record through its cycle: the show request waits out its delay, the number appears and
// sets up its own hide, and the hide request waits out the animation. The record's text and
// position may be replaced by a new request at any point of this.
void updateDamage(DamagePopup& r, bool enemyPool, TiLayout* layout)
{
    TiPart* number = tiFindLayoutPart(layout, "damage");
    TiPart* text = tiFindLayoutPart(layout, "text");
    // The hide comes first, so that a number shows for at least one frame.
    if (r.hideRequest != 0 && countDown(r.hideDelay)) {
        r.hideRequest = 0;
        sendFrame(layout, longestAnimation(layout));
        tiHidePart(number);
        tiHidePart(text);
    }
    if (r.head.showRequest != 0 && countDown(r.head.delay)) {
        r.head.showRequest = 0;
        layoutSetNumber(number, r.number);
        // The pattern numbers are swapped: textPattern 0 selects pattern 1 and textPattern 1
        // selects pattern 0. Any other value clears the pattern, so that the word of an earlier
        // number doesn't stay on a reused record.
        if (r.textPattern == 0 || r.textPattern == 1)
            tiSelectPattern(text, r.textPattern == 0 ? 1 : 0);
        else
            tiClearPattern(text);
        tiShowPart(number);
        tiShowPart(text);
        sendAnimation(layout, 1);
        sendFrame(layout, 0.5f);
        playNumberEffects(r, enemyPool);
        // The number hides once its animation has run.
        r.hideRequest = 1;
        // The length is cut to a whole number and 1 is added, so a length of 30.5 gives 31.
        // Counting starts with the next update, and the number hides on the 31st update after this
        // one.
        r.hideDelay = static_cast<std::int32_t>(longestAnimation(layout)) + 1;
    }
    if (r.head.closeRequest != 0) {
        r.head.closeRequest = 0;
        tilCloseLayoutNow(r.head.handle);
    }
    place(number, r.x - 20.0f, r.y + 20.0f);
    place(text, r.x - 20.0f, r.y + 20.0f);
}

void updateMiss(TiLayout* layout)
{
    MissPopup& p = g_miss;
    TiPart* mark = tiFindLayoutPart(layout, "miss");
    if (p.head.showRequest != 0) {
        // Unlike countDown, this shows the mark one update after the count has reached 0: with a
        // count of 2 it is hidden for two updates and appears on the third.
        if (p.countdown > 0) {
            --p.countdown;
            tiHidePart(mark);
        } else {
            p.head.showRequest = 0;
            tiShowPart(mark);
            sendAnimation(layout, 4);
        }
    }
    // The hide delay runs from its own request and not from the mark's appearance. With a
    // countdown of 2 and a hide delay of 5 requested together, the mark appears on the third
    // update and hides on the fifth.
    if (p.head.delayedRequest != 0 && countDown(p.head.delay)) {
        p.head.delayedRequest = 0;
        tiHidePart(mark);
    }
    if (p.head.closeRequest != 0) {
        p.head.closeRequest = 0;
        tilCloseLayoutNow(p.head.handle);
    }
    place(mark, p.x + 460.0f, p.y + 332.0f);
}

void updateExtraMove(TiLayout* layout)
{
    ExtraMovePopup& p = g_extraMove;
    TiPart* mark = tiFindLayoutPart(layout, "1more");
    if (p.head.showRequest != 0) {
        p.head.showRequest = 0;
        tiShowPart(mark);
        sendAnimation(layout, 1);
    }
    if (p.head.delayedRequest != 0 && countDown(p.head.delay)) {
        p.head.delayedRequest = 0;
        tiHidePart(mark);
    }
    if (p.head.closeRequest != 0) {
        p.head.closeRequest = 0;
        tilCloseLayoutNow(p.head.handle);
    }
    place(mark, p.x, p.y + 60.0f);
}

// The window follows the show field as a level, so there is no show request to use up. Only the
// value 1 shows it.
void updateSkillName(TiLayout* layout)
{
    SkillNamePopup& p = g_skillName;
    TiPart* window = tiFindLayoutPart(layout, "win");
    TiPart* text = tiFindLayoutPart(layout, "text");
    // The window lasts as long as the action sequence that showed it.
    if (p.show == 1 && chrEveGetState(chrEveGetPlayer()) != 0)
        p.show = 0;
    tiShowPartIf(window, p.show == 1);
    tiShowPartIf(text, p.show == 1);
    // The text is set anew on every update while the window shows, so a changed skill id appears
    // without another show call. A negative id leaves the text as it was.
    if (p.show == 1 && p.skillId >= 0)
        tiSetPartText(text, battle_rules::skillName(p.skillId).c_str(), 0);
    if (p.head.closeRequest != 0) {
        p.head.closeRequest = 0;
        tilCloseLayoutNow(p.head.handle);
    }
}

// On load: the popup's parts hidden (damage parts also scaled by 2).
void prepare(PopupKind kind, TiLayout* layout)
{
    switch (kind) {
    case PopupKind::Critical: tiHidePart(tiFindLayoutPart(layout, "Block0")); break;
    case PopupKind::DamagePc:
    case PopupKind::DamageEnemy:
        for (const char* name : {"damage", "text"}) {
            TiPart* part = tiFindLayoutPart(layout, name);
            tiSetPartScale(part, 2.0f, 2.0f, 1.0f);
            tiHidePart(part);
        }
        break;
    case PopupKind::Miss: tiHidePart(tiFindLayoutPart(layout, "miss")); break;
    case PopupKind::ExtraMove: tiHidePart(tiFindLayoutPart(layout, "1more")); break;
    case PopupKind::SkillName:
        tiHidePart(tiFindLayoutPart(layout, "win"));
        tiHidePart(tiFindLayoutPart(layout, "text"));
        break;
    case PopupKind::None: break;
    }
}

// The callback uses the result unchecked. That holds because kindOf has already found the head in
// the same pool.
DamagePopup* damageRecordOf(DunPopupHead* head, DamagePool& pool)
{
    for (DamagePopup& record : pool.records)
        if (&record.head == head)
            return &record;
    return nullptr;
}

// ---- the banner ----

struct DunBannerWork {
    DunPopupDone done;
    PopupAnim anim{};
    std::int32_t value = 0;
    TI_LOAD_HANDLE* handle = nullptr;
    TiLayout* layout = nullptr;
    // Counts calls of dunBannerClosed made while the layout is missing, so the wait limit is in
    // frames only if that function is called once per frame.
    std::int32_t polls = 0;
    std::uint8_t abandoned = 0; // given up before it appeared: closed at once if it ever does
};

DunBannerWork* g_banner = nullptr;
// Starts as closed, so that a query made before any banner was started doesn't wait.
std::int32_t g_bannerClosed = 1;

// The work object belongs to this callback once the layout is loading. It is freed at the
// destroyed event, after which the pointer must not be used.
std::int32_t bannerCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<DunBannerWork*>(user);
    switch (event) {
    case kTiEventBuilt:
        work->layout = layout;
        work->done.alive = 1;
        if (work->abandoned != 0)
            tiCloseLayoutNow(layout);
        else
            tiSetLayoutAnimation(layout, 0);
        break;
    case kTiEventBeforeDraw:
        if (work->abandoned == 0)
            popupAnimStep(&work->anim, layout);
        // The banner lasts as long as its animation track 0.
        if (!tiIsAnimPlaying(layout, false))
            tiCloseLayoutNow(layout);
        break;
    case kTiEventDestroyed:
        // An abandoned banner can end after a newer one has started. The comparison keeps the late
        // one from marking the newer banner as closed.
        if (g_banner == work) {
            g_bannerClosed = 1;
            g_banner = nullptr;
        }
        work->done.alive = 0;
        work->done.closed = 1;
        // The object was built by placement new in memory from mgsMemAlloc, so the destructor has
        // to be called by hand before the memory goes back.
        work->~DunBannerWork();
        mgsMemFree(work);
        break;
    default: break;
    }
    return 0;
}

// ---- the memory graph ----

MemGraph g_graph;

void heapSource(std::int32_t used[kMemGraphPairs], std::int32_t free[kMemGraphPairs])
{
    // Sizes above 0x7FFFFFFF are held at that value, as they would not fit the signed 32-bit
    // fields of a sample.
    auto clampInt = [](std::size_t v) { return static_cast<std::int32_t>(v > 0x7FFFFFFF ? 0x7FFFFFFF : v); };
    CLibAmasNamed& interfaceHeap = GameMemory::interfaceHeap();
    CLibAmasNamed& resourceHeap = GameMemory::resourceHeap();
    for (int i = 0; i < kMemGraphPairs; ++i)
        used[i] = free[i] = 0;
    free[0] = clampInt(interfaceHeap.getFreeBytes());
    used[0] = clampInt(interfaceHeap.getSize() - interfaceHeap.getFreeBytes());
    free[1] = clampInt(resourceHeap.getFreeBytes());
    used[1] = clampInt(resourceHeap.getSize() - resourceHeap.getFreeBytes());
    // Pair 4 gets a free figure only. Its used figure stays 0, so memGraphDraw leaves its bar
    // empty, as it does for the pairs not filled here.
    free[4] = clampInt(GameMemory::getResourceFreeBytes());
}

MemGraphSource g_graphSource = heapSource;

void flatQuad(float x0, float y0, float x1, float y1, float r, float g, float b)
{
    const GptVertex v[4] = {{x0, y0, 0, 1, r, g, b, 1, 0, 0},
                            {x1, y0, 0, 1, r, g, b, 1, 0, 0},
                            {x1, y1, 0, 1, r, g, b, 1, 0, 0},
                            {x0, y1, 0, 1, r, g, b, 1, 0, 0}};
    gptDrawPrim(kGptTriangleFan, v, 2, nullptr);
}

} // namespace

CriticalPopup& criticalPopup() { return g_critical; }
DamagePool& damagePcPool() { return g_damagePc; }
DamagePool& damageEnemyPool() { return g_damageEnemy; }
MissPopup& missPopup() { return g_miss; }
ExtraMovePopup& extraMovePopup() { return g_extraMove; }
SkillNamePopup& skillNamePopup() { return g_skillName; }

std::int32_t dunPopupLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* head = reinterpret_cast<DunPopupHead*>(user);
    const PopupKind kind = kindOf(head);
    if (kind == PopupKind::None)
        return 0;
    switch (event) {
    case kTiEventBuilt:
        head->layout = layout;
        prepare(kind, layout);
        if (head->done != nullptr)
            head->done->alive = 1;
        break;
    case kTiEventBeforeDraw:
        switch (kind) {
        case PopupKind::Critical: updateCritical(layout); break;
        case PopupKind::DamagePc: updateDamage(*damageRecordOf(head, g_damagePc), false, layout); break;
        case PopupKind::DamageEnemy: updateDamage(*damageRecordOf(head, g_damageEnemy), true, layout); break;
        case PopupKind::Miss: updateMiss(layout); break;
        case PopupKind::ExtraMove: updateExtraMove(layout); break;
        case PopupKind::SkillName: updateSkillName(layout); break;
        case PopupKind::None: break;
        }
        break;
    case kTiEventDestroyed:
        // With the layout pointer cleared, dunPopupsCloseAll won't try to close a layout that is
        // gone. Setting alive to 0 below lets the popup be opened again with the same done record.
        head->layout = nullptr;
        head->handle = nullptr;
        if (head->done != nullptr) {
            head->done->alive = 0;
            head->done->closed = 1;
        }
        break;
    default: break;
    }
    return 0;
}

bool criticalOpen(DunPopupDone* done)
{
    if (busy(done))
        return false;
    g_critical = CriticalPopup{};
    return load(g_critical.head, done, "/vorlanth/TI_GUI/critical.CL3", kPopupPriority);
}

namespace {
bool damageOpen(DamagePool& pool, DunPopupDone* done, const char* path)
{
    if (busy(done))
        return false;
    // The reset below would lose the mark that tells the two pools apart, and damageShowOnChr
    // depends on it, so it is carried over.
    const std::uint8_t enemy = pool.enemy;
    pool = DamagePool{};
    pool.enemy = enemy;
    // The load call stands to the left of the &&, so every record still gets its layout requested
    // after an earlier one has failed. The result is true only if all of them started.
    bool all = true;
    // The done record follows the pool's first layout.
    for (int i = 0; i < kDamagePoolSize; ++i)
        all = load(pool.records[i].head, i == 0 ? done : nullptr, path, kPopupPriority) && all;
    return all;
}
} // namespace

bool damagePcOpen(DunPopupDone* done)
{
    return damageOpen(g_damagePc, done, "/vorlanth/TI_GUI/dmage_PC.CL3");
}

bool damageEnemyOpen(DunPopupDone* done)
{
    return damageOpen(g_damageEnemy, done, "/vorlanth/TI_GUI/dmage_EN.CL3");
}

bool missOpen(DunPopupDone* done)
{
    if (busy(done))
        return false;
    g_miss = MissPopup{};
    return load(g_miss.head, done, "/vorlanth/TI_GUI/miss.CL3", kPopupPriority);
}

bool extraMoveOpen(DunPopupDone* done)
{
    if (busy(done))
        return false;
    g_extraMove = ExtraMovePopup{};
    return load(g_extraMove.head, done, "/vorlanth/TI_GUI/1more.CL3", kPopupPriority);
}

bool skillNameOpen(DunPopupDone* done)
{
    if (busy(done))
        return false;
    g_skillName = SkillNamePopup{};
    return load(g_skillName.head, done, "/vorlanth/TI_GUI/skillname_win.CL3", kSkillNamePriority);
}

void criticalShow(int value0, int value1, float x, float y)
{
    g_critical.values[0] = value0;
    g_critical.values[1] = value1;
    g_critical.x = x;
    g_critical.y = y;
    g_critical.head.showRequest = 1;
}

// The delay counts from the next update; 0 ends the popup on that update.
void criticalHideAfter(int delay)
{
    g_critical.head.delayedRequest = 1;
    g_critical.head.delay = delay;
}

void criticalClose()
{
    g_critical.head.closeRequest = 1;
}

namespace {
void request(DamagePopup& r, int textPattern, std::int64_t number, float x, float y, int delay)
{
    r.textPattern = static_cast<std::uint8_t>(textPattern);
    r.number = number;
    r.x = x;
    r.y = y;
    r.head.delay = delay;
    r.head.showRequest = 1;
    // A record taken over while its old number still shows has a hide pending. Dropping it keeps
    // the new number from being cut short.
    r.hideRequest = 0;
}

// Hands out the records in a ring. When more numbers are requested than the pool holds, the oldest
// record is reused even if its number is still waiting or showing.
DamagePopup& takeNext(DamagePool& pool)
{
    DamagePopup& r = pool.records[pool.next];
    pool.next = (pool.next + 1) % kDamagePoolSize;
    return r;
}
} // namespace

void damageShow(DamagePool& pool, int textPattern, std::int64_t number, float x, float y, int delay)
{
    DamagePopup& r = takeNext(pool);
    // Without a character playNumberEffects returns early, and damageShowOnChr can't match this
    // record to a later hit.
    r.chr = nullptr;
    r.sound = r.effect = 0;
    r.effectPlayed = r.effectNow = 0;
    request(r, textPattern, number, x, y, delay);
}

namespace {

bool isPartyMember(int kind, int mine) { return kind == kChrPlayer || (kind == kChrSupport && mine == 0); }

} // namespace

DamagePool& damagePoolForKind(int kind, int mine)
{
    // Party members get their numbers from the enemy pool and all others from the PC pool, so a
    // pool's name doesn't tell whom the number appears on.
    return isPartyMember(kind, mine) ? damageEnemyPool() : damagePcPool();
}

std::int64_t damageShownNumberFor(int kind, int mine, int lifeLimit, std::int64_t value)
{
    const bool lifeLimited = kind == kChrEnemy && lifeLimit != 0;
    // The conditional applies to the whole || expression. A value of 12 becomes 120000 for a party
    // member or an enemy with a life limit, and stays 12 for any other character.
    return isPartyMember(kind, mine) || lifeLimited ? value * 10000 : value;
}

DamagePool& damagePoolFor(const CHR_BASE* chr)
{
    return chr != nullptr ? damagePoolForKind(chr->GetKind(), chr->IsMine()) : damagePcPool();
}

std::int64_t damageShownNumber(const CHR_BASE* chr, std::int64_t value)
{
    return chr != nullptr ? damageShownNumberFor(chr->GetKind(), chr->IsMine(), chr->HasLifeLimit(), value) : value;
}

void damageShowOnChr(DamagePool& pool, int textPattern, std::int64_t number, float x, float y, int delay,
                     CHR_BASE* chr, int sound, int effect, int effectNow)
{
    // A new number for a character replaces the one it still has waiting (showRequest) or showing
    // (hideRequest). The flags must be checked as well, because chr stays set after a number has
    // hidden. If several records match, the last one is taken.
    DamagePopup* found = nullptr;
    for (DamagePopup& r : pool.records)
        if (chr != nullptr && r.chr == chr && (r.head.showRequest != 0 || r.hideRequest != 0))
            found = &r;
    DamagePopup& r = found != nullptr ? *found : takeNext(pool);
    // A reused record keeps its mark, so in the enemy pool a quick run of hits on one character
    // plays the effect once. A fresh record starts unmarked.
    if (found == nullptr)
        r.effectPlayed = 0;
    r.chr = chr;
    r.sound = sound;
    r.effect = effect;
    r.effectNow = static_cast<std::uint8_t>(effectNow);
    request(r, textPattern, number, x, y, delay);
    // With effectNow the effect starts at the request and doesn't wait for the number's delay.
    // Marking it as played stops playNumberEffects from repeating it when the number appears.
    if (pool.enemy != 0 && r.effectNow != 0 && r.effect > 0 && chr != nullptr && r.effectPlayed == 0) {
        presentation().efcPlayOnChr(r.effect, chr);
        r.effectPlayed = 1;
    }
}

void damageCloseAll(DamagePool& pool)
{
    for (DamagePopup& r : pool.records)
        r.head.closeRequest = 1;
}

void dunPopupsCloseAll()
{
    auto close = [](DunPopupHead& head) {
        // The request is set even when the layout can be closed right away: a layout that is still
        // loading has no pointer yet, and will close at its first update.
        head.closeRequest = 1;
        if (head.layout != nullptr)
            tiCloseLayoutNow(head.layout);
    };
    close(g_critical.head);
    for (DamagePool* pool : {&g_damagePc, &g_damageEnemy})
        for (DamagePopup& r : pool->records)
            close(r.head);
    close(g_miss.head);
    close(g_extraMove.head);
    close(g_skillName.head);
}

void missShow(int count, int value)
{
    g_miss.countdown = count;
    g_miss.value = value;
    g_miss.head.showRequest = 1;
}

void missHideAfter(int delay)
{
    g_miss.head.delayedRequest = 1;
    g_miss.head.delay = delay;
}

// The position is an offset: updateMiss adds (460, 332), so (0, 0) places the mark there.
void missSetPosition(float x, float y)
{
    g_miss.x = x;
    g_miss.y = y;
}

void missClose()
{
    g_miss.head.closeRequest = 1;
}

void extraMoveShow(int value)
{
    g_extraMove.value = value;
    g_extraMove.head.showRequest = 1;
}

void extraMoveHideAfter(int delay)
{
    g_extraMove.head.delayedRequest = 1;
    g_extraMove.head.delay = delay;
}

void extraMoveSetPosition(float x, float y)
{
    g_extraMove.x = x;
    g_extraMove.y = y;
}

void extraMoveClose()
{
    g_extraMove.head.closeRequest = 1;
}

void skillNameShow(int on)
{
    g_skillName.show = static_cast<std::uint8_t>(on);
}

void skillNameSetId(int skillId)
{
    g_skillName.skillId = skillId;
}

void skillNameClose()
{
    g_skillName.head.closeRequest = 1;
}

// ---- the banner ----

int dunBannerVoicePlace()
{
    const int kind = runGetDungeonKind();
    const bool highHeart = static_cast<float>(chrGetPlayer()->GetHeart()) >= paramGetFloat(232);
    switch (kind) {
    case 1:
        // The clear count is tested before the flag, so flag 64 matters only up to a count of 1.
        // With a count of 2 and a high heart value the place is 73; with a count of 0, the flag
        // unset and a low heart value it is 70.
        if (progGetClearCount() > 1)
            return highHeart ? 73 : 72;
        if (progTestFlag(64) != 0)
            return 74;
        return highHeart ? 71 : 70;
    case 2: return 76;
    case 5: return 75;
    case 4: return 77;
    default: return -1; // kind 3 (and any other) says nothing
    }
}

void dunBattleStartBanner(int value)
{
    // Only one banner runs at a time. A call made while another is current does nothing, and plays
    // no sound or voice either.
    if (g_banner != nullptr)
        return;
    void* memory = mgsMemAlloc(sizeof(DunBannerWork), 0, 0, "dungeon/CDunInEveTI");
    if (memory == nullptr)
        return;
    auto* work = new (memory) DunBannerWork{};
    work->value = value;
    g_banner = work;
    g_bannerClosed = 0;
    const int kind = runGetDungeonKind();
    if (kind == 1)
        presentation().sndPlaySe(49);
    work->handle = tilLoad(kArchiveGame, "/vorlanth/TI_GUI/battle_start.CL3", kBannerPriority, bannerCallback,
                           reinterpret_cast<std::intptr_t>(work));
    if (work->handle == nullptr) {
        // Nothing will ever call back: the banner is over before it began.
        diagPrint("dunBattleStartBanner : the banner layout could not be loaded\n");
        g_banner = nullptr;
        g_bannerClosed = 1;
        work->~DunBannerWork();
        mgsMemFree(work);
    }
    // The player's own voice: its character id is the speaker.
    const int place = dunBannerVoicePlace();
    // A place of -1 means silence. The voice doesn't depend on the layout, so it is also requested
    // when the load has failed.
    if (place >= 0)
        presentation().voiceUsePlace(chrGetPlayer()->GetChrId(), place);
}

bool dunBannerClosed()
{
    // This query also moves the wait forward: each call made before the layout appears adds one
    // poll.
    DunBannerWork* work = g_banner;
    if (work != nullptr && work->layout == nullptr && ++work->polls >= kWaitLimitFrames) {
        // A layout that never appears must not hold the floor's start for ever.
        diagPrint("dunBattleStartBanner : the banner did not appear within %d frames\n", kWaitLimitFrames);
        // The work object can't be freed here, because the pending load still holds its address as
        // user value; the callback frees it when the layout is destroyed. Clearing g_banner
        // already allows a new banner to start.
        work->abandoned = 1;
        g_banner = nullptr;
        g_bannerClosed = 1;
    }
    return g_bannerClosed != 0;
}

// ---- the memory graph ----

MemGraph& memGraph()
{
    return g_graph;
}

// Returns the source used so far, so that a caller can put it back later. Null selects the heap
// source again, so sampling always has a function to call.
MemGraphSource memGraphSetSource(MemGraphSource source)
{
    MemGraphSource previous = g_graphSource;
    g_graphSource = source != nullptr ? source : heapSource;
    return previous;
}

void memGraphClear()
{
    g_graph.count = 0;
}

void memGraphSample(float r, float g, float b)
{
    // Once the array is full further samples are dropped, and the earliest ones are kept until
    // memGraphClear.
    if (g_graph.count >= kMemGraphSamples)
        return;
    MemGraphSample& s = g_graph.samples[g_graph.count++];
    g_graphSource(s.used, s.free);
    s.colour[0] = r;
    s.colour[1] = g;
    s.colour[2] = b;
    for (int i = 0; i < kMemGraphPairs; ++i)
        std::printf("%d, use %12d, free %12d\n", i, s.used[i], s.free[i]);
}

void memGraphDraw()
{
    gptSetPrimShader(kGptBlendMix);
    for (int i = 0; i < kMemGraphPairs; ++i) {
        // Rows are 20 apart and 16 high, so pair 2 spans 440 to 456. The grey bar from 40 to 840
        // stands for a pair's whole size.
        const float y = 400.0f + 20.0f * static_cast<float>(i);
        flatQuad(40.0f, y, 840.0f, y + 16.0f, 0.5f, 0.5f, 0.5f);
    }
    // All samples start at the same left edge and later ones are drawn on top. An earlier sample
    // stays visible only where its bar reaches further right than the later ones.
    for (int n = 0; n < g_graph.count; ++n) {
        const MemGraphSample& s = g_graph.samples[n];
        for (int i = 0; i < kMemGraphPairs; ++i) {
            // The sum is made in double because two large 32-bit figures could overflow an
            // integer. The check below also keeps an empty pair from dividing by zero.
            const double total = static_cast<double>(s.used[i]) + static_cast<double>(s.free[i]);
            if (!(total > 0.0) || s.used[i] <= 0)
                continue;
            const float y = 400.0f + 20.0f * static_cast<float>(i);
            // With 30 used and 90 free the width is 800 * 30 / 120 = 200, so the bar runs from 40
            // to 240.
            const float width = static_cast<float>(800.0 * static_cast<double>(s.used[i]) / total);
            flatQuad(40.0f, y, 40.0f + width, y + 16.0f, s.colour[0], s.colour[1], s.colour[2]);
        }
    }
}
