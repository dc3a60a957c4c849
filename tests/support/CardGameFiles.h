// The card layer's files that the card frame tests and the sample data
// share, each with the archive it goes in: the layouts of every card screen
// and the deck part's screen atlas. What a screen shows on them (the
// tables, the words, the pictures) is each one's own.
#pragma once

#include <vector>

#include "support/CardScreenLayouts.h"

namespace testsupport {

// The common layouts (game archive), the full-screen card view (patch
// archive), the card screens' layouts and "/DeckPart/deck.tid".
std::vector<CardScreenLayoutFile> cardGameLayoutFiles();

} // namespace testsupport
