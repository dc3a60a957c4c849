// The player's three flag skills: each is held exactly while its game flag
// is set. Losing the third also takes its items (ids 278..294) out of the
// bag and the storage.
#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/system/GameProgress.h"

namespace {

std::uint16_t flagSkillId(int param)
{
    return static_cast<std::uint16_t>(truncToInt32(paramGetFloat(param)));
}

void removeEveryRecordOf(ItemBox& box, std::uint16_t id)
{
    for (int i = box.FindById(id); i >= 0; i = box.FindById(id))
        box.RemoveCount(i, true, box.GetCount(i));
}

} // namespace

void CHR_SKILL::SyncFlagSkills()
{
    bool changed = false;
    for (auto [param, flag] : {std::pair{335, 463}, std::pair{336, 496}}) {
        std::uint16_t id = flagSkillId(param);
        bool set = progTestFlag(flag);
        if (set && !HasSkill(id)) {
            changed = AddSkill(id) || changed;
        } else if (!set && HasSkill(id)) {
            RemoveSkill(id);
            changed = true;
        }
    }

    std::uint16_t third = flagSkillId(337);
    bool set = progTestFlag(464);
    if (set && !HasSkill(third)) {
        AddSkill(third);
        Sort();
        return;
    }
    if (!set && HasSkill(third)) {
        RemoveSkill(third);
        for (std::uint16_t item = 278; item <= 294; ++item) {
            removeEveryRecordOf(*itemGetBag(), item);
            removeEveryRecordOf(*itemGetStorage(), item);
        }
        Sort();
        return;
    }
    if (changed)
        Sort();
}
