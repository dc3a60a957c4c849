// Fuzzes a great boss's rule blocks: the input is cut into the eight blocks
// of boss 1's data entry (byte 0 and 1 of each piece give its length), the
// collection is built and loaded, and then the rules are loaded for a boss of
// three parts, the action flags computed twice and every part asked whether
// it may act under the boss-wide modes the last bytes choose. Flags must be 0
// or 1 and the slots within their limits.
#include <cstdint>
#include <vector>

#include "GameLayer/AI/BossAi.h"
#include "GameLayer/AI/BossRules.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/ChrTableWriters.h"
#include "support/DataTableWriter.h"

namespace {

constexpr int kBossId = 4;

void loadTables()
{
    static std::vector<std::uint8_t> status;
    static std::vector<std::uint8_t> ranges;
    std::vector<testsupport::StatusRecordFields> records(kBossId + 1);
    records[kBossId].bossIndex = 1;
    status = testsupport::statusTable(records);
    chrLoadStatusRecords(status.data(), status.size());
    chrBuildVorlanthBlock();
    // Range table 0, row 0: six cells in every line.
    testsupport::DataTableGroup group{6, 6, {}};
    for (int line = 0; line < 8; ++line)
        for (int i = 0; i < 6; ++i)
            group.cells.push_back({static_cast<std::int16_t>(i - 3), static_cast<std::int16_t>(line % 3)});
    ranges = testsupport::regDataCollection({testsupport::dataTableFile({group})});
    dataTablesLoadRegData(ranges.data(), static_cast<std::int32_t>(ranges.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool once = (loadTables(), true);
    (void)once;
    mgsRandTestSeed(11);

    testsupport::VorlanthDataFields boss;
    boss.blocks.resize(8);
    std::size_t at = 0;
    for (int b = 0; b < 8 && at + 2 <= size; ++b) {
        std::size_t length = data[at] | static_cast<std::size_t>(data[at + 1]) << 8;
        at += 2;
        length = std::min(length, size - at);
        boss.blocks[static_cast<std::size_t>(b)].body.assign(data + at, data + at + length);
        at += length;
    }
    const std::vector<std::uint8_t> collection = testsupport::vorlanthData({testsupport::VorlanthDataFields{}, boss});
    aiClearRules();
    if (!chrLoadVorlanthData(collection.data(), collection.size()))
        return 0;

    CHR_BASE* parts[3];
    for (int i = 0; i < 3; ++i) {
        CHR_BASE& p = *mapGetChrSlot(i);
        p = CHR_BASE();
        p.SetKind(kChrEnemy);
        p.SetObjKind(3);
        p.SetChrId(kBossId);
        p.SetBaseMaxHp(1000);
        p.SetHp(at % 1000, 0);
        p.SetActive(1);
        p.SetActionIndex(i * 7);
        p.SetActKind(static_cast<int>((at + 5 * i) % 20));
        p.SetActionPhase(i == 2 ? 2 : 0);
        parts[i] = &p;
    }
    parts[0]->SetNextPart(parts[1]);
    parts[1]->SetNextPart(parts[2]);
    parts[1]->SetParentPart(parts[0]);
    parts[2]->SetParentPart(parts[0]);
    chrSetVorlanth(parts[0]);
    for (int j = 0; j < 10; ++j)
        runGet().head.SetPartValue(j, static_cast<int>((size + static_cast<std::size_t>(j)) % 3));

    aiLoadRules(parts[1]);
    const BossAiState& state = bossAiState(parts[0]);
    if (state.slotCount < 0 || state.slotCount > kBossActionSlots)
        __builtin_trap();
    for (int round = 0; round < 2; ++round) {
        bossMarkActed(static_cast<int>(size % 50), 1);
        bossComputeActionFlags();
        for (int i = 0; i < kBossActionFlags + 2; ++i) {
            const int flag = bossGetActionFlag(i);
            if (flag != 0 && flag != 1)
                __builtin_trap();
        }
    }
    BossAiState& modes = bossAiState(parts[0]);
    const std::uint8_t last = size > 0 ? data[size - 1] : 0;
    modes.guardValue = static_cast<std::int8_t>((last & 3) - 1);
    modes.chargeCounter = static_cast<std::int8_t>((last >> 2) & 1);
    modes.breakMark = static_cast<std::int8_t>((last >> 3) & 1);
    modes.rushMark = static_cast<std::int8_t>((last >> 4) & 1);
    for (CHR_BASE* p : parts)
        bossPartMayAct(p);
    chrSetVorlanth(nullptr);
    aiClearRules();
    return 0;
}
