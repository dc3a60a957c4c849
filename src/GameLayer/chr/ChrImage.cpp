/*
 * Turns a player character into a flat byte image and back with one set of walk functions. Each
 * walk hands its members to an ImageCursor in layout order, and the cursor's direction flag
 * decides whether bytes go out or come in. The walk for PC_CHR runs the one for CHR_BASE, which
 * runs those of its base parts, then adds the player's own members. The order of the calls is the
 * format: moving, adding or dropping one shifts what follows, and stored images no longer match.
 * After a read the counts are cut to their arrays.
 */
#include "GameLayer/chr/ChrImage.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "GameLayer/chr/ChrBase.h"

namespace {

// Walks a record's members in declared order over the image, writing or
// reading each at its natural alignment in the 32-bit layout. One walk
// describes the layout for both directions.
class ImageCursor {
public:
    // The image is borrowed and must hold size bytes. When reading, the cursor does not write to
    // it, which is what lets pcChrReadImage cast away const.
    ImageCursor(std::uint8_t* image, std::size_t size, bool writing) : image_(image), size_(size), writing_(writing) {}

    std::size_t offset() const { return at_; }
    bool fits() const { return ok_; }

    // Padding goes through bytes with a null block: zeros when writing, skipped when reading. From
    // offset 5, align(4) passes three bytes and stops at 8.
    void align(std::size_t alignment)
    {
        while (at_ % alignment != 0)
            bytes(nullptr, 1);
    }

    template <typename T>
    void field(T& v)
    {
        // Keeps out pointers, whose size depends on the host, and structs, whose padding does;
        // they have to go through pointer or be walked member by member.
        static_assert(std::is_arithmetic_v<T>);
        // The alignment is the member's own size, so a 4-byte value after offset 6 starts at 8.
        align(sizeof(T));
        std::uint8_t raw[sizeof(T)];
        if (writing_) {
            std::uint64_t bits = 0;
            // The value is copied as bits, not converted, so a float keeps its exact pattern. The
            // loop then takes the low byte first: a 16-bit 0x1234 is stored as 34 12.
            std::memcpy(&bits, &v, sizeof(T));
            for (std::size_t i = 0; i < sizeof(T); ++i)
                raw[i] = static_cast<std::uint8_t>(bits >> (8 * i));
            bytes(raw, sizeof(T));
        } else {
            // A read past the image's end leaves the member as it was and
            // the walk failed; nothing unread is taken into it.
            if (!bytes(raw, sizeof(T)))
                return;
            std::uint64_t bits = 0;
            for (std::size_t i = 0; i < sizeof(T); ++i)
                bits |= static_cast<std::uint64_t>(raw[i]) << (8 * i);
            std::memcpy(&v, &bits, sizeof(T));
        }
    }

    template <typename T, std::size_t N>
    void field(T (&array)[N])
    {
        // Each element goes through field again, so an array of arrays unfolds to its innermost
        // values, in memory order.
        for (T& v : array)
            field(v);
    }

    // A pointer of the 32-bit program: written 0, read as none.
    template <typename T>
    void pointer(T*& p)
    {
        // Four bytes are taken whatever the host's pointer size; otherwise a 64-bit build would
        // move every later member. On a read the stored word lands in the local array and is
        // dropped.
        align(4);
        std::uint8_t zero[4] = {0, 0, 0, 0};
        bytes(zero, 4);
        if (!writing_)
            p = nullptr;
    }

    // The virtual-table word at the start of the status-effect part.
    void tableWord()
    {
        // No member stands behind this word. The local only gives pointer something to work on, so
        // the four bytes are counted.
        CHR_BASE* none = nullptr;
        pointer(none);
    }

    void item(ItemRecord& record)
    {
        // The record travels as one block whose inner layout belongs to WriteBytes and ReadBytes.
        // If the block does not fit on a read, the record keeps its old contents.
        align(4);
        std::uint8_t raw[ItemRecord::kSize];
        if (writing_) {
            record.WriteBytes(raw);
            bytes(raw, sizeof raw);
        } else if (bytes(raw, sizeof raw)) {
            record.ReadBytes(raw);
        }
    }

    // A block of bytes; with a null block, zero padding. False (and the
    // walk failed) when the block does not fit in what is left.
    bool bytes(std::uint8_t* block, std::size_t length)
    {
        // The offset never passes the size, so this subtraction cannot wrap. At offset 7140 of
        // 7144 an 8-byte block is refused, since 8 is more than 4. Failure sticks: from then on
        // every call is refused and the offset stays.
        if (!ok_ || length > size_ - at_) {
            ok_ = false;
            return false;
        }
        if (writing_)
            block ? std::memcpy(image_ + at_, block, length) : std::memset(image_ + at_, 0, length);
        else if (block)
            std::memcpy(block, image_ + at_, length);
        at_ += length;
        return true;
    }

private:
    std::uint8_t* image_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool writing_;
    bool ok_ = true;
};

void walk(ImageCursor& c, PARAM_BASE& p)
{
    // The opening align puts the part on its boundary; the closing one pads it to a multiple of 8,
    // as the size of a struct would be.
    c.align(8);
    c.field(p.statHp);
    c.field(p.statMp);
    c.field(p.atk);
    c.field(p.intel);
    c.field(p.def);
    c.field(p.res);
    c.field(p.spd);
    c.field(p.cap);
    c.field(p.reserved);
    c.field(p.hpMax);
    c.field(p.hpMin);
    c.field(p.minStat);
    c.field(p.maxStat);
    c.align(8);
}

void walk(ImageCursor& c, CHR_STATUS_PARAM& s)
{
    c.align(8);
    // Comes first because the word lies ahead of the data members and moves them all by its four
    // bytes.
    c.tableWord();
    c.field(s.activeEffects);
    c.field(s.effectValue);
    c.field(s.effectTurns);
    c.field(s.effectClearKey);
    c.field(s.markedEffects);
    c.field(s.prevMarkedEffects);
    c.field(s.addedMarkedCount);
    c.field(s.removedMarkedCount);
    c.field(s.addedIconCount);
    c.field(s.removedIconCount);
    c.field(s.iconEffects);
    c.field(s.prevIconEffects);
    c.field(s.pendingVisuals);
    c.field(s.pendingVisualCount);
    c.field(s.reserved);
    c.align(8);
}

void walk(ImageCursor& c, CHR_SKILL& s)
{
    c.align(2);
    // The members of one entry stay together, then those of the next entry follow; a loop for each
    // member would give another layout.
    for (SkillEntry& e : s.entries) {
        c.field(e.id);
        c.field(e.costWord);
        c.field(e.state);
        c.field(e.zero);
        c.field(e.abilityKey);
    }
    c.field(s.count);
    c.field(s.capacity);
    c.field(s.setSkills);
    c.field(s.setCount);
    c.align(2);
}

void walk(ImageCursor& c, TARGET_ENMITY& t)
{
    // Twenty pointers take 80 bytes and the count one, padded to 84. From 2920 this part ends at
    // 3004, and the align(8) of the next one moves on to 3008.
    c.align(4);
    for (CHR_BASE*& entry : t.entries)
        c.pointer(entry);
    c.field(t.count);
    c.align(4);
}

void walk(ImageCursor& c, CChr& m)
{
    c.align(8);
    c.field(m.position);
    c.field(m.moveFrom);
    c.field(m.moveTo);
    c.field(m.cellX);
    c.field(m.cellZ);
    c.field(m.facing);
    c.field(m.modelSlot);
    c.field(m.state);
    c.field(m.stateTimer);
    c.field(m.objKind);
    // A nested struct begins and ends on its own alignment, whatever the size of its first and
    // last members, hence the align calls on both sides of knockback.
    c.align(4);
    c.field(m.knockback.pending);
    c.field(m.knockback.destX);
    c.field(m.knockback.destZ);
    c.field(m.knockback.originX);
    c.field(m.knockback.originZ);
    c.align(4);
    c.field(m.dropItemId);
    c.item(m.itemRecord);
    c.field(m.moveState);
    c.field(m.floatWork);
    c.field(m.attackHit);
    c.field(m.lastDamage);
    c.field(m.lastCritical);
    c.field(m.damageWork);
    c.field(m.damageTotal);
    c.field(m.attackerWork);
    c.field(m.active);
    c.field(m.hitMode);
    c.field(m.turnToFace);
    c.field(m.reservationIndex);
    c.field(m.modelValue);
    c.field(m.flags);
    c.field(m.reserved);
    c.field(m.hitState);
    c.field(m.hitFrames);
    c.field(m.stablePosition);
    c.field(m.useStablePosition);
    c.align(8);
}

void walk(ImageCursor& c, CChrAtk& a)
{
    c.align(2);
    // The listed order is the stored order. These are sixteen values of two bytes, so the single
    // bytes after them begin 32 bytes into the part.
    for (std::int16_t* v : {&a.rangeRow, &a.areaMode, &a.fixedDir, &a.triggerCount, &a.skillId, &a.triggerMode,
                            &a.actKind, &a.moveKind, &a.moveRow, &a.targetX, &a.targetY, &a.cooldown,
                            &a.cooldownLength, &a.spawnKind, &a.turnCount, &a.turnLimit})
        c.field(*v);
    for (std::int8_t* v : {&a.knockback, &a.actionIndex, &a.faceDir, &a.actFlag, &a.attackSeq})
        c.field(*v);
    c.field(a.slotIndex);
    c.field(a.hitCycle);
    c.field(a.hitCount);
    c.field(a.params);
    c.align(2);
}

void walk(ImageCursor& c, CChrTurn& t)
{
    c.align(4);
    c.field(t.lead);
    c.pointer(t.owner);
    c.field(t.mode);
    c.field(t.prevMode);
    c.field(t.turnState);
    c.field(t.value);
    c.field(t.hold);
    c.field(t.turnKind);
    c.field(t.further);
    c.field(t.holdCount);
}

void walk(ImageCursor& c, CHR_BASE& b)
{
    // The casts pick the overload for each base part; without one, the call would choose this
    // function again. The parts must stay in this order, as each starts where the one before
    // ended.
    walk(c, static_cast<PARAM_BASE&>(b));
    walk(c, static_cast<CHR_STATUS_PARAM&>(b));
    walk(c, static_cast<CHR_SKILL&>(b));
    walk(c, static_cast<TARGET_ENMITY&>(b));
    walk(c, static_cast<CChr&>(b));
    walk(c, static_cast<CChrAtk&>(b));
    walk(c, static_cast<CChrTurn&>(b));
    c.field(b.CChrRegEfc::handles);
    c.field(b.moveWork);
    c.field(b.stepA);
    c.field(b.stepB);
    // More than one base has a member called value, CChrTurn among them, so the base has to be
    // named.
    c.field(b.CChrCurCtrl::value);

    for (char& ch : b.name)
        c.field(ch);
    c.field(b.kind);
    c.field(b.regenBonus);
    c.field(b.baseMaxHp);
    c.field(b.hp);
    c.field(b.baseMaxMp);
    c.field(b.mp);
    c.field(b.floorWork);
    c.field(b.stayCounters);
    c.field(b.survivalFlag);
    c.field(b.chainCounter);
    c.field(b.chainWork);
    c.field(b.comboCounter);
    c.field(b.turnFlag);
    c.field(b.hitMarks);
    c.field(b.shadowSize);
    c.field(b.hasShadow);
    c.field(b.modelScale);
    c.field(b.modelOffset);
    c.field(b.color);
    c.field(b.motion);
    c.field(b.chrId);
    c.field(b.modelVector);
    c.field(b.bodySize);
    c.field(b.aiProgram);
    // Pointers in the middle of the fields still take their four bytes. After a read they are
    // null, so the target and the links between parts are not restored from the image.
    c.pointer(b.target);
    c.pointer(b.targetRef);
    c.field(b.aiSubMode);
    c.field(b.thinkCount);
    c.field(b.moveAi);
    c.field(b.engaged);
    c.field(b.targetData);
    c.pointer(b.linkedChr);
    c.field(b.currentSkill);
    c.field(b.noGrid);
    c.field(b.cycleWork);
    c.field(b.maxHpBonus);
    c.field(b.hpRegen);
    c.field(b.maxMpBonus);
    c.field(b.pendingDeath);
    c.field(b.training);
    c.field(b.stamina);
    c.field(b.omoi);
    c.field(b.omoiBroken);
    c.field(b.heart);
    c.field(b.enemyWork);
    c.field(b.aiActionPhase);
    c.field(b.rangeTable);
    c.field(b.aiScratch);
    c.field(b.eventControlled);
    c.field(b.actionWork);
    c.field(b.isMine);
    c.field(b.hasLifeLimit);
    c.field(b.aiFlag);
    c.pointer(b.parentPart);
    c.pointer(b.nextPart);
    c.field(b.isGhost);
    c.field(b.turnValue);
    c.field(b.specialDrop);
    c.field(b.enemyPhaseWork);
    c.field(b.enemyStepWork);
    c.field(b.aiWork);
    c.field(b.recordParam);
    c.field(b.aiWork2);
    c.field(b.enemyStepWork2);
    c.field(b.battleByte);
    c.field(b.faction);
    c.field(b.hitGroup);
    c.field(b.battleValue);
    c.field(b.lifeWork);
    c.field(b.aiShorts);
    c.field(b.enemyStepWork3);
    c.field(b.highlight);
    c.field(b.partOffset);
    c.field(b.aiWork3);
    c.field(b.aiWork4);
    c.field(b.aiAction);
    c.field(b.aiPattern);
    c.align(8);
}

void walk(ImageCursor& c, CDashCtrl& d)
{
    c.align(4);
    c.field(d.lastCellX);
    c.field(d.lastCellZ);
    c.field(d.lastDir);
    c.field(d.dashWork);
    c.field(d.stopResult);
    // A cell is walked member by member in both places, so the neighbour snapshots and the centre
    // cells share one layout.
    auto cell = [&c](DashCell& e) {
        c.field(e.terrain);
        c.field(e.flags);
        c.field(e.occupant);
        c.field(e.zero);
    };
    for (auto& snapshot : d.neighbours)
        for (DashCell& e : snapshot)
            cell(e);
    for (DashCell& e : d.centre)
        cell(e);
    c.field(d.reserved);
}

bool walk(ImageCursor& c, PC_CHR& p)
{
    walk(c, static_cast<CHR_BASE&>(p));
    // Checked before going on, so that a slip in the base part is caught where it happens. On a
    // read, the base members are loaded by then, while the dash and player members keep their old
    // values.
    if (c.offset() != kChrBaseImageSize)
        return false;
    walk(c, static_cast<CDashCtrl&>(p));
    c.field(p.playerFlags);
    c.field(p.regenFraction);
    c.field(p.isDashing);
    c.field(p.dashCount);
    c.field(p.updateWork);
    c.field(p.moveHistory);
    c.field(p.dashBlock);
    c.field(p.extraActions);
    c.field(p.floorWork2);
    c.item(p.weapon);
    for (ItemRecord& accessory : p.accessories)
        c.item(accessory);
    c.field(p.conditions);
    c.field(p.conditionCounters);
    c.field(p.ability50Count);
    c.field(p.reviveCount);
    c.field(p.statGrade);
    c.field(p.omoiSavedMark);
    c.field(p.omoiArmedMark);
    c.field(p.omoiSaved);
    c.field(p.floorWork3);
    c.field(p.floorWork4);
    c.field(p.dashState);
    c.field(p.floorWork5);
    c.align(8);
    // Both tests are needed: fits tells that nothing ran over the end, the offset that nothing is
    // missing. A walk that stops at 7136 fits but fails.
    return c.fits() && c.offset() == kPcChrImageSize;
}

} // namespace

bool pcChrWriteImage(const PC_CHR& chr, std::uint8_t out[kPcChrImageSize])
{
    // When the result is false, out may hold only part of the image.
    ImageCursor cursor(out, kPcChrImageSize, true);
    // Writing reads the members only.
    return walk(cursor, const_cast<PC_CHR&>(chr));
}

bool pcChrReadImage(PC_CHR& chr, const std::uint8_t in[kPcChrImageSize])
{
    ImageCursor cursor(const_cast<std::uint8_t*>(in), kPcChrImageSize, false);
    // The result is kept and not acted on yet, since even a walk that stopped early may have
    // loaded counts that need cutting.
    bool whole = walk(cursor, chr);
    // The counts that index the record's own arrays come from a file: a
    // count beyond its array is cut to it.
    chr.capacity = std::min<std::uint16_t>(chr.capacity, CHR_SKILL::kMaxEntries);
    // Cut against the capacity, which has just been cut itself, so count <= capacity <=
    // kMaxEntries holds. The other way round, a count could stay above the final capacity.
    chr.CHR_SKILL::count = std::min<std::uint16_t>(chr.CHR_SKILL::count, chr.capacity);
    chr.setCount = std::min<std::uint16_t>(chr.setCount, CHR_SKILL::kSetSlots);
    // Called once the skill counts are within range, so it does not see the raw stored ones.
    chr.EntriesChanged();
    // A stored 200 becomes 20, so loops up to the count stay inside entries.
    chr.TARGET_ENMITY::count = std::min<std::uint8_t>(chr.TARGET_ENMITY::count, TARGET_ENMITY::kCapacity);
    // This count is signed, so it is bounded below too: a stored -1 becomes 0.
    chr.pendingVisualCount = std::clamp(chr.pendingVisualCount, 0, CHR_STATUS_PARAM::kPendingVisualSlots);
    return whole;
}
