#include "SampleData.h"
#include "SampleContent.h"
#include "SampleDungeon.h"
#include "SampleFont.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "BankSet.h"
#include "PackWriter.h"
#include "GameLayer/cards/facility/VxOnlineCatalogue.h"
#include "support/CardDataBaseWriter.h"
#include "support/MasterTableWriter.h"
#include "support/FrontLayouts.h"
#include "support/SystemLayouts.h"
#include "support/SystemTextWriter.h"
#include "support/CharacterScreenLayouts.h"
#include "support/TownLayouts.h"
#include "support/TuningParamTable.h"

namespace sampledata {

namespace {

// System texts, Shift-JIS: the ten digit strings 394 to 403 are the
// full-width digits.
std::vector<std::uint8_t> systemTexts(std::map<int, std::string> texts)
{
    texts[0] = "Vorlanth sample data";
    texts[1] = "This is not the game's data: the full game needs the real data folder.";
    for (int d = 0; d < 10; ++d)
        texts[394 + d] = std::string{static_cast<char>(0x82), static_cast<char>(0x4F + d)};
    // The words a player reads on the roads the sample holds: the questions
    // of the title and the character select, and the town's help line for
    // each entry of its lists. The town's other texts name their numbers.
    const std::map<int, std::string> words = {
        {323, "The save data is damaged. Delete it?"},
        {324, "The save data was deleted."},
        {325, "The save data was kept."},
        {418, "A swordswoman from the coast, quick and steady."},
        {419, "A hunter of the valley who reads every track."},
        {420, "A scholar of old spells, calm in any fight."},
        {426, "Set out with this partner?"},
        {427, "\"Take me along.\""},
        {428, "\"The valley waits.\""},
        {429, "\"Ready when you are.\""},
        {430, "\"Take me along.\""},
        {431, "\"The valley waits.\""},
        {432, "\"Ready when you are.\""},
        {433, "\"Take me along.\""},
        {434, "\"The valley waits.\""},
        {435, "\"Ready when you are.\""},
        {470, "Back to the menu"},
        {471, "Training: work on your abilities"},
        {472, "Rest: get your strength back"},
        {473, "Valley hut: set out for the dungeon"},
        {474, "Skills: train what you have learnt"},
        {475, "Companions: status, equipment and items"},
        {476, "Items: use what you carry"},
        {477, "Shop: buy and sell"},
        {478, "Blacksmith: make and mend equipment"},
        {479, "Library: books, pictures and sounds"},
        {480, "System: save, help, settings, the title"},
        {505, "Save the game"},
        {506, "Settings"},
        {507, "Return to the title"},
        {508, "Return to the title?\nWhat is not saved is lost."},
        {509, "Help"},
    };
    for (const auto& [number, text] : words)
        texts[number] = text;
    texts.merge(testsupport::townSystemTexts());
    return testsupport::textDataFile(texts);
}

// The sample's font: the window tests' 22-pixel gothic, rendered with
// FreeType from a Debian font (its README says how). The boot's three fonts
// are this one, and the town's icons carry words drawn with it.
bool readFont(std::vector<std::uint8_t>& font, std::string* error)
{
    std::ifstream in(sampleFontPath(), std::ios::binary);
    font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || font.empty()) {
        if (error != nullptr)
            *error = std::string("the font ") + sampleFontPath() + " cannot be read";
        return false;
    }
    return true;
}

bool writeArchive(const std::filesystem::path& folder, const std::string& name,
                  const std::map<std::string, std::vector<std::uint8_t>>& files, std::string* error)
{
    packwriter::PackWriter writer(folder, name, {});
    const std::string note = "Vorlanth sample data: archive " + name + ".\n";
    bool ok = writer.add("sample/readme.txt", std::vector<std::uint8_t>(note.begin(), note.end()));
    for (const auto& [path, bytes] : files)
        ok = ok && writer.add(path, bytes);
    ok = ok && writer.finish();
    if (!ok && error != nullptr)
        *error = name + ": " + writer.error();
    return ok;
}

} // namespace

std::vector<std::uint8_t> storeItemTable()
{
    std::vector<testsupport::StoreItemPlan> items(1);
    items[0].name = "none";
    for (const vxonline::CatalogueCategory& category : vxonline::kCatalogue)
        for (std::int32_t i = 0; i < category.count; ++i) {
            testsupport::StoreItemPlan& item = items.emplace_back();
            item.id = static_cast<std::uint32_t>(items.size() - 1);
            item.name = category.products[i].code;
            item.help = category.products[i].name;
        }
    return testsupport::storeItemTable(items);
}

bool writeSampleData(const std::filesystem::path& dataFolder, std::string* error)
{
    std::error_code made;
    std::filesystem::create_directories(dataFolder, made);
    std::vector<std::uint8_t> font;
    if (!readFont(font, error))
        return false;
    font = withFullWidthDigits(std::move(font));
    // The system popups and windows: plain rectangles named as their screens expect.
    std::map<std::string, std::vector<std::uint8_t>> game = testsupport::systemLayoutFiles();
    // The front end's title and loading screen, in the same manner (the
    // character choice comes with addCharacterSelect), and the
    // town's popups, character screens, activity animations (each over
    // after two seconds) and pictures (the town's own main menu, backdrop and
    // pictures of the traveller come with addTown).
    game.merge(testsupport::frontLayoutFiles());
    game.merge(testsupport::infoPopupLayoutFiles());
    game.merge(testsupport::characterScreenLayoutFiles());
    game.merge(testsupport::townAnimationFiles(120));
    game.merge(testsupport::townTextureFiles());
    // The valley hut's dungeon.
    std::map<int, std::vector<std::uint8_t>> rows;
    std::map<int, float> params;
    std::map<int, std::string> texts;
    addDungeon(game, rows, params, texts);
    addTown(game, rows, params, texts, font);
    addWorkshops(game, rows, params, texts, font);
    addTownShows(game, font);
    addCharacterSelect(game, font);
    addResultScreen(game, font);
    addCockpit(game, font);
    addSettingsScreens(game, font, texts);
    // The master table fills the tuning parameters (280: frames a message line stays).
    params[280] = 120.0f;
    rows[39] = testsupport::tuningParamRecords(params);
    game["vorlanth/table.cl3"] = testsupport::masterTable(rows);
    game["vorlanth/TextData.bin"] = systemTexts(std::move(texts));
    game["DATABASE/mStoreItem.gbin"] = storeItemTable();
    ArchiveFiles script;
    addEventScene(game, script);
    addTalkWindow(game, font);
    addCardTitle(game, font);
    addCardGame(game, script, font);
    addDeckChoice(game, font);
    addItemRoom(game, font);
    addDuelEndBanners(game, font);
    addCardFaces(game, font);
    addCardShop(game, font);
    addWindowSkin(game, font);
    std::map<std::string, std::vector<std::uint8_t>> system;
    for (const char* name : {"adv_sysfont", "msgfont", "sysfont"})
        system[std::string("window/font/") + name + ".ffu"] = font;
    const std::map<std::string, std::map<std::string, std::vector<std::uint8_t>>> archives = {
        {"SYSTEM", system},
        {"GAME", game},
        {"MOVIE", {}},
        {"SOUND", {}},
        {"SCRIPT", script},
        {"PATCH", {}},
        {"MA", {}},
    };
    for (const auto& [name, files] : archives)
        if (!writeArchive(dataFolder, name, files, error))
            return false;
    xactwriter::BankSetOptions banks;
    banks.silent = true;
    banks.voiceCues = eventVoiceCues();
    return xactwriter::writeBankSet(dataFolder, banks, error);
}

} // namespace sampledata
