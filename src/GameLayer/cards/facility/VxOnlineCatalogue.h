// The online shops' fixed catalogue: four categories of add-on products with
// their names, prices (dollars, 0 free) and store codes, one code a product.
// Plain constant data, shared by the shops and the sample data's store-item
// table.
#pragma once

#include <cstdint>

// The texts sit in the record itself, so it holds no pointers and can be copied as plain bytes. A
// name has room for 31 characters and a code for 63, each with its terminator; a longer literal
// does not compile.
struct VxOnlineProduct {
    char name[32];
    // Compared exactly with 0.0f to choose the FREE text, so a free product needs a literal zero.
    float price;
    // The shop looks up the store record by this text. A product whose code finds no record is
    // left out of the list.
    char code[64];
};
// 32 + 4 + 64 = 100: the float starts at offset 32, so no padding is added.
static_assert(sizeof(VxOnlineProduct) == 100);

namespace vxonline {

// The row order matters: a product's index gives both its shown number and its package picture,
// which repeats after six. Index 6 is shown as number 7 with picture 1, so inserting a row shifts
// both for the rows after it.
inline constexpr VxOnlineProduct kCardProducts[] = {
    {"1ST RARE CARD PACK", 0.69f, "vorlanth.card.01"},
    {"1ST RARE CARD PLUS PACK", 0.69f, "vorlanth.card.02"},
    {"1ST SUPER RARE CARD PACK", 0.69f, "vorlanth.card.03"},
    {"2ND RARE CARD PACK", 0.69f, "vorlanth.card.04"},
    {"2ND RARE CARD PLUS PACK", 0.69f, "vorlanth.card.05"},
    {"2ND SUPER RARE CARD PACK", 0.69f, "vorlanth.card.06"},
    {"3RD RARE CARD PACK", 0.69f, "vorlanth.card.07"},
    {"3RD RARE CARD PLUS PACK", 0.69f, "vorlanth.card.08"},
    {"3RD SUPER RARE CARD PACK", 0.69f, "vorlanth.card.09"},
};
inline constexpr VxOnlineProduct kSphereProducts[] = {
    {"ADVANCE SPHERE", 0.69f, "vorlanth.sphere.01"},
    {"BLOODY SPHERE", 0.34f, "vorlanth.sphere.02"},
    {"CHARGE SPHERE", 0.34f, "vorlanth.sphere.03"},
    {"ENLIGHTENMENT SPHERE", 0.34f, "vorlanth.sphere.04"},
    {"ENLIGHTENMENT SPHERE PACK", 1.39f, "vorlanth.sphere.05"},
    {"OBLITERATION SPHERE", 0.34f, "vorlanth.sphere.06"},
    {"SACRIFICE SPHERE", 0.69f, "vorlanth.sphere.07"},
    {"BLUE SEAL STONE", 0.34f, "vorlanth.sphere.08"},
    {"GREEN SEAL STONE", 0.34f, "vorlanth.sphere.09"},
    {"PURPLE SEAL STONE", 0.34f, "vorlanth.sphere.10"},
    {"RED SEAL STONE", 0.34f, "vorlanth.sphere.11"},
    {"YELLOW SEAL STONE", 0.34f, "vorlanth.sphere.12"},
};
inline constexpr VxOnlineProduct kPointProducts[] = {
    {"FREE RUB COUPON", 0.34f, "vorlanth.point.01"},
    {"OFFER SPH", 0.34f, "vorlanth.point.02"},
    {"RUB P", 0.34f, "vorlanth.point.03"},
    {"RUB P 2000", 0.69f, "vorlanth.point.04"},
};
// The rows run alphabetically by name, and the shop lists them in this order without sorting.
inline constexpr VxOnlineProduct kVoiceProducts[] = {
    {"ARISTOCRATIC GIRL VOICE SET", 0.0f, "vorlanth.voice.01"},
    {"BIG SIS VOICE SET", 0.69f, "vorlanth.voice.02"},
    {"CHILDHOOD FRIEND VOICE SET", 0.34f, "vorlanth.voice.03"},
    {"COOL GIRL VOICE SET", 0.34f, "vorlanth.voice.04"},
    {"DEMURE GIRL VOICE SET", 0.34f, "vorlanth.voice.05"},
    {"DYNAMIC VOICE SET", 0.34f, "vorlanth.voice.06"},
    {"ENERGETIC GIRL VOICE SET", 0.34f, "vorlanth.voice.07"},
    {"FIERY GIRL VOICE SET", 0.0f, "vorlanth.voice.08"},
    {"GAL - TYPE VOICE SET", 0.0f, "vorlanth.voice.09"},
    {"GOTH GIRL VOICE SET", 0.34f, "vorlanth.voice.10"},
    {"INTELLECTUAL GIRL VOICE SET", 0.34f, "vorlanth.voice.11"},
    {"KANSAI GIRL VOICE SET", 0.34f, "vorlanth.voice.12"},
    {"MELLOW SIS VOICE SET", 0.34f, "vorlanth.voice.13"},
    {"PUNK GIRL VOICE SET", 0.0f, "vorlanth.voice.14"},
    {"QUEEN VOICE SET", 0.34f, "vorlanth.voice.15"},
    {"RECLUSIVE GIRL VOICE SET", 0.34f, "vorlanth.voice.16"},
    {"SHELTERED GIRL VOICE SET", 0.34f, "vorlanth.voice.17"},
    {"SMART - ASS SIS VOICE SET", 0.34f, "vorlanth.voice.18"},
    {"SPACY GIRL VOICE SET", 0.34f, "vorlanth.voice.19"},
    {"SPOILED SIS VOICE SET", 0.34f, "vorlanth.voice.20"},
    {"TOMBOY VOICE SET", 0.34f, "vorlanth.voice.21"},
    {"TOUGH GIRL VOICE SET", 0.34f, "vorlanth.voice.22"},
    {"TSUNDERE GIRL VOICE SET", 0.34f, "vorlanth.voice.23"},
    {"WITHDRAWN GIRL VOICE SET", 0.34f, "vorlanth.voice.24"},
};

// Refers to one of the arrays above without owning it. They are constants with static storage, so
// the pointers stay valid for the whole run.
struct CatalogueCategory {
    const char* name;
    const VxOnlineProduct* products;
    std::int32_t count;
};

// The counts come from the array sizes (9, 12, 4 and 24), so a row added to a product array needs
// no edit here. The shop copies these entries by index up to its own category constant, so that
// constant must not exceed the entries here. Their order is the paging order.
inline constexpr CatalogueCategory kCatalogue[] = {
    {"CARD", kCardProducts, static_cast<std::int32_t>(sizeof kCardProducts / sizeof kCardProducts[0])},
    {"SPHERE", kSphereProducts, static_cast<std::int32_t>(sizeof kSphereProducts / sizeof kSphereProducts[0])},
    {"POINT", kPointProducts, static_cast<std::int32_t>(sizeof kPointProducts / sizeof kPointProducts[0])},
    {"VOICE", kVoiceProducts, static_cast<std::int32_t>(sizeof kVoiceProducts / sizeof kVoiceProducts[0])},
};

} // namespace vxonline
