// The tutorial selection window the base map opens from its system menu: a
// list of the tutorials whose flags are set; Poll answers 1 when it was
// cancelled and 2 when a tutorial was chosen (GetChosen: its mTutorialData
// record, 16 bytes: id, system flag, name text, script id), on the frame
// the window has finished closing.
//
// The window itself belongs with the world map and its events; until it is
// built the stand-in (VxTutorialSelectStandIn.cpp) shows nothing and
// answers on the first poll after Start: "chosen" when a record was put
// into `chosen` while it was open, else "cancelled", so the base map goes
// back to its menu.
#pragma once

#include <cstdint>

struct GptTexture;

inline constexpr std::int32_t kVxTutorialSelectCancelled = 1;
inline constexpr std::int32_t kVxTutorialSelectChosen = 2;

struct VxTutorialSelect {
    std::int32_t state;           // -1 idle, 0 open
    const std::uint8_t* chosen;

    void Init();
    void Load();
    void SetArrow(GptTexture* texture, float sourceX, float sourceY, float width, float height);
    void Start();
    std::int32_t Poll();
    const std::uint8_t* GetChosen() const { return chosen; }
    void Reset();
    void Release();
};
