// Small drawing widgets of the card layer's shop and map screens, and the
// stone counters sold as items:
//   VxSlidePlate   a 1024 x 640 picture that slides in from the right,
//                  slowing as it arrives, or fades out (1920 x 1080 units);
//   VxPackPicture  a card pack's picture with timed fades and zooms;
//   VxFadePlate    the shop frame's 1024 x 640 plate that fades in or out
//                  over 15 frames;
//   the shop frame's header bar.
// The pack picture, the fade plate and the header bar are in the card
// layer's layout units. Main thread only.
#pragma once

#include <cstdint>

struct GptTexture;
struct ShopFrame;

struct VxSlidePlate {
    std::int32_t mode;          // 0 hidden, 1 sliding in, 2 fading out, 3 shown
    std::int32_t counter;
    std::int32_t total;
    GptTexture* texture;

    void Load(const char* path); // archive 2
    bool IsReady() const;
    void SlideIn(std::int32_t frames);
    void FadeOut(std::int32_t frames);
    void Reset();
    bool IsBusy() const { return mode == 1 || mode == 2; }
    void Step();
    void Draw(float z) const;
    void Release();
};

struct VxPackPicture {
    // One timed change: toward the target over the frames left.
    struct Change {
        std::uint8_t active;
        float target[2];
        std::int32_t remaining;
        std::int32_t total;
    };

    const std::uint8_t* pack;   // the mCardPacRoot record
    GptTexture* texture;
    std::uint8_t visible;
    float x, y;                 // the centre
    float scale;
    float alpha;
    Change position;
    Change zoom;
    Change fade;

    void Init();
    // Gives the picture back and clears.
    void Release();
    // Clears, then loads "/CardPackage/%04u.tid" of the pack's picture number.
    void LoadFromRecord(const std::uint8_t* record);
    void SetPosition(float px, float py);
    void SetScale(float value);
    void SetAlpha(float value);
    void SetVisible(bool on) { visible = on ? 1 : 0; }
    // Ignored while that change runs.
    void FadeTo(float value, std::int32_t frames);
    void ZoomTo(float value, std::int32_t frames);
    bool IsFading() const { return fade.active != 0; }
    bool IsReady() const;
    void Update();
    // The picture's 176 x 224 top-left texels centred on the position.
    void Draw(float z) const;
};

// The fade plate of the shop frame: the counter is stepped by the draw.
struct VxFadePlate {
    GptTexture* texture;
    std::int32_t mode;          // 0 off, 1 fading out, 2 fading in, 3 shown
    std::int32_t counter;
    float x;                    // the centre
    float y;                    // the top

    // Steps the fade and draws the texture's 1024 x 640 top-left texels with
    // the plate's alpha times `alpha`.
    void Draw(float z, float alpha);
};

// The shop frame's 287 x 48 header bar at (x, y) from the frame's sheet: its
// selected or plain face.
void VxShopDrawHeader(const ShopFrame* frame, bool selected, float x, float y, float z, float alpha);

// Items 38-42 stand for the five stone counters of the save data.
bool VxIsStoneItem(std::int32_t item);
void VxStoneAdd(std::int32_t item, std::int32_t n);
// Room left under the shop's limit of 99 (never below 0); 0 for other items.
std::int32_t VxStoneRoom(std::int32_t item);
std::int32_t VxStoneCount(std::int32_t item);
