/*
 * Gathers the containers built by the other layout helpers into one list, pairing each with its
 * archive number: 2 for the game archive, 5 for the patch archive, as with SuperBigView.
 */
#include "support/CardGameFiles.h"

#include "support/CardLayouts.h"
#include "support/DeckFixtures.h"

namespace testsupport {

std::vector<CardScreenLayoutFile> cardGameLayoutFiles()
{
    std::vector<CardScreenLayoutFile> files;
    for (auto& [path, bytes] : cardLayoutFiles())
        files.push_back({2, path, bytes});
    files.push_back({5, "TI_GUI/SuperBigView.CL3", superBigViewLayout()});
    for (CardScreenLayoutFile& file : cardScreenLayoutFiles())
        files.push_back(std::move(file));
    files.push_back({2, "DeckPart/deck.tid", deckAtlasTid()});
    return files;
}

} // namespace testsupport
