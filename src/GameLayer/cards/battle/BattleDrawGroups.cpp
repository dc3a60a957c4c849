/*
 * Collects the quads drawn between a begin and an end call and passes them on reordered, so that
 * equal textures follow one another. While active, a gatherer takes the place of the window
 * graphics and of the sprites' shine function; it copies the vertices and forwards everything else
 * to the graphics it replaced. The caller separates the quads into groups, and a draw that cannot
 * be gathered or a change of draw state empties the store first. The end call sends what is left
 * and then puts both hooks back.
 */
#include "GameLayer/cards/battle/BattleDrawGroups.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/VxMain.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

// One quad (four vertices from `first`), or a card's shine asked for there.
struct Entry {
    GptTexture* texture;
    // An index and not a pointer, because vertices_ may move its storage while it grows.
    std::uint32_t first;
    bool shine;
    std::int32_t pair;
    float low, high;
};

struct Group {
    // A half-open range, so end is one past the group's last entry.
    std::size_t begin, end; // entries
    float left, top, right, bottom;
};

class Gatherer final : public WndGraphics {
public:
    // Must be set before the first draw, since the forwarding calls use next_ unchecked.
    void setNext(WndGraphics* next) { next_ = next; }

    // Only closes the group. The next draw or shine opens a new one, so two calls in a row leave
    // no empty group behind.
    void nextGroup() { open_ = false; }

    // Everything gathered goes out, in groups' runs when it may.
    void send()
    {
        if (!entries_.empty()) {
            if (disjoint())
                sendByRuns();
            else
                for (const Entry& e : entries_)
                    sendEntry(e);
        }
        // The groups hold indexes into entries_, so all three lists are emptied together, and
        // open_ falls so that the next draw starts a group at index 0.
        entries_.clear();
        vertices_.clear();
        groups_.clear();
        open_ = false;
        shine_ = false;
    }

    // The request is stored in sequence, because the quad it belongs to has not gone out yet.
    void shine(std::int32_t pair, float low, float high)
    {
        // group() has to run before the push: a new group takes the present entry count as its
        // begin and would otherwise miss this entry.
        group().end = entries_.size() + 1;
        entries_.push_back(Entry{nullptr, 0, true, pair, low, high});
        shine_ = true;
    }

    UiSpriteShineFn previousShine = nullptr;

    // Draw state: what was gathered goes out first.
    void setScreenSpace(float width, float height) override { send(), next_->setScreenSpace(width, height); }
    void setWorldMatrix(const float* matrix) override { send(), next_->setWorldMatrix(matrix); }
    void setPrimShader(std::int32_t variant) override { send(), next_->setPrimShader(variant); }
    void setCullMode(std::int32_t index) override { send(), next_->setCullMode(index); }
    void setDepthMode(std::int32_t function, bool write) override { send(), next_->setDepthMode(function, write); }
    void drawPrim(std::int32_t kind, const WndVertex* vertices, std::int32_t count, GptTexture* texture) override
    {
        // Any other draw goes straight through after a flush, so it keeps its place in the order.
        if (kind != kWndPrimQuad || count != 2 || vertices == nullptr) {
            send();
            next_->drawPrim(kind, vertices, count, texture);
            return;
        }
        Group& g = group();
        entries_.push_back(Entry{texture, static_cast<std::uint32_t>(vertices_.size()), false, 0, 0.0f, 0.0f});
        g.end = entries_.size();
        for (int i = 0; i < 4; ++i) {
            // Copied, since the caller may reuse its array once this returns.
            vertices_.push_back(vertices[i]);
            g.left = std::min(g.left, vertices[i].x);
            g.right = std::max(g.right, vertices[i].x);
            g.top = std::min(g.top, vertices[i].y);
            g.bottom = std::max(g.bottom, vertices[i].y);
        }
    }

    // The rest is not drawing.
    GptTexture* createTexture(const char* name, std::uint32_t width, std::uint32_t height) override
    {
        return next_->createTexture(name, width, height);
    }
    GptTexture* loadTexture(std::int32_t archiveId, const char* path) override { return next_->loadTexture(archiveId, path); }
    void releaseTexture(GptTexture* texture) override { next_->releaseTexture(texture); }
    bool textureReady(const GptTexture* texture) override { return next_->textureReady(texture); }
    bool textureFailed(const GptTexture* texture) override { return next_->textureFailed(texture); }
    void textureSize(const GptTexture* texture, std::uint32_t* width, std::uint32_t* height) override
    {
        next_->textureSize(texture, width, height);
    }
    void prepareGlyphPage(GptTexture* texture) override { next_->prepareGlyphPage(texture); }
    std::uint8_t* lockTexture(GptTexture* texture) override { return next_->lockTexture(texture); }
    void unlockTexture(GptTexture* texture) override { next_->unlockTexture(texture); }
    bool texturesAreBgra() override { return next_->texturesAreBgra(); }

private:
    Group& group()
    {
        if (!open_ || groups_.empty()) {
            // The box starts inside out, so the first vertex sets all four sides: x values 10 and
            // 50 give left 10 and right 50.
            groups_.push_back(Group{entries_.size(), entries_.size(), 1e30f, 1e30f, -1e30f, -1e30f});
            open_ = true;
        }
        return groups_.back();
    }

    void sendEntry(const Entry& e)
    {
        if (e.shine)
            (previousShine != nullptr ? previousShine : VxQueueCardShine)(e.pair, e.low, e.high);
        else
            next_->drawPrim(kWndPrimQuad, &vertices_[e.first], 2, e.texture);
    }

    // No shine and no two groups sharing a pixel: the order between groups is free.
    bool disjoint() const
    {
        if (shine_)
            return false;
        for (std::size_t i = 0; i < groups_.size(); ++i)
            for (std::size_t j = i + 1; j < groups_.size(); ++j) {
                const Group& a = groups_[i];
                const Group& b = groups_[j];
                // The comparisons are strict, so touching edges do not overlap: a right side of
                // 100 beside a left side of 100 passes.
                if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                    return false;
            }
        return true;
    }

    // Run k of a group: its k-th stretch of quads of one texture.
    struct Run {
        std::size_t begin, end;
    };

    // With textures F, F, A in one group and F, A in another, step 0 sends the three F quads and
    // step 1 both A quads. Run k precedes run k + 1, so each group keeps its own order.
    void sendByRuns()
    {
        std::vector<std::vector<Run>> runs(groups_.size());
        std::size_t most = 0;
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            for (std::size_t e = groups_[g].begin; e < groups_[g].end; ++e) {
                // Only neighbouring quads join: textures F, A, F make three runs.
                if (runs[g].empty() || entries_[e].texture != entries_[runs[g].back().begin].texture)
                    runs[g].push_back(Run{e, e});
                runs[g].back().end = e + 1;
            }
            most = std::max(most, runs[g].size());
        }
        std::vector<GptTexture*> textures;
        for (std::size_t k = 0; k < most; ++k) {
            // The textures of this step in the order first met; the runs of each together.
            textures.clear();
            for (const std::vector<Run>& r : runs)
                if (k < r.size() && std::find(textures.begin(), textures.end(), entries_[r[k].begin].texture) == textures.end())
                    textures.push_back(entries_[r[k].begin].texture);
            // The list has no duplicates, so every run of this step is sent exactly once.
            for (GptTexture* texture : textures)
                for (const std::vector<Run>& r : runs)
                    if (k < r.size() && entries_[r[k].begin].texture == texture)
                        for (std::size_t e = r[k].begin; e < r[k].end; ++e)
                            sendEntry(entries_[e]);
        }
    }

    WndGraphics* next_ = nullptr;
    std::vector<Entry> entries_;
    std::vector<WndVertex> vertices_;
    std::vector<Group> groups_;
    bool open_ = false;
    bool shine_ = false;
};

// One gatherer, kept with its memory from frame to frame; active while installed.
Gatherer g_kept;
// Null while nothing is being gathered; begin, next and end all test it.
Gatherer* g_gatherer = nullptr;
WndGraphics* g_installedBefore = nullptr;

void gatherShine(std::int32_t pair, float low, float high)
{
    if (g_gatherer != nullptr)
        g_gatherer->shine(pair, low, high);
}

} // namespace

bool batDrawGroupsBegin()
{
    if (g_gatherer != nullptr)
        return false;
    // Read before the gatherer is installed, so that next_ is the graphics in use until now and
    // not the gatherer itself.
    g_kept.setNext(&wndGraphics());
    g_gatherer = &g_kept;
    g_installedBefore = wndSetGraphics(g_gatherer);
    g_gatherer->previousShine = uiSpriteSetShineFn(gatherShine);
    return true;
}

void batDrawGroupsNext()
{
    if (g_gatherer != nullptr)
        g_gatherer->nextGroup();
}

void batDrawGroupsEnd()
{
    if (g_gatherer == nullptr)
        return;
    // The flush calls next_ and previousShine directly, so nothing returns to the gatherer
    // although both hooks are still in place.
    g_gatherer->send();
    uiSpriteSetShineFn(g_gatherer->previousShine);
    wndSetGraphics(g_installedBefore);
    g_gatherer = nullptr;
}
