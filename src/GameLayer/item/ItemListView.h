// A filtered, paged list of indexes into one item box, as the menus show it.
// The index list comes from the resource heap ("item_list") with room for the
// source's capacity; every build frees the previous list first, and the view
// frees it when released or destroyed.
#pragma once

#include <cstdint>

#include "GameLayer/item/ItemBox.h"

// Decides whether a box entry is listed; a null filter lists every entry.
using ItemListFilter = bool (*)(void* context, const ItemRecord* record);

class ItemListView {
public:
    struct Paging {
        std::int32_t page;
        std::int32_t cursor;
    };

    ItemListView() = default;
    ~ItemListView();
    ItemListView(const ItemListView&) = delete;
    ItemListView& operator=(const ItemListView&) = delete;

    // Empties the view; with a source, builds it and stores the paging.
    void Init(ItemBox* source, int page, int cursor, int rowsPerPage, ItemListFilter filter, void* context);
    // Lists, in order, every source entry with a non-zero id that the filter
    // accepts. Clears the paging. A failed allocation leaves the view empty.
    void Build(ItemListFilter filter, void* context);
    // Frees the index list; the view is then empty with cleared paging.
    void Release();

    int GetLength() const { return count_; }
    int GetCapacity() const { return viewCapacity_; }
    // The source entry behind view entry i: null, an empty record or 0 out of range.
    ItemRecord* GetItem(int i) const;
    void CopyItem(ItemRecord* out, int i) const;
    int GetCount(int i) const;
    // The source index of the first equal entry; -1 without a source.
    int FindRecord(const ItemRecord& record) const;
    void GetPaging(int* page, int* cursor) const;
    int GetPageStart() const { return paging_.page * rowsPerPage_; }
    void AddFlags(std::uint32_t bits) { flags_ |= bits; }
    std::uint32_t GetFlags() const { return flags_; }

    // Adds to the source (registering) and rebuilds on success.
    bool Add(const ItemRecord& record, int n);
    bool CanAdd(const ItemRecord& record, int n) const;
    // Removes n of the source entry behind view entry i (false when i is not
    // below the view's length); with compact the view is rebuilt.
    bool Remove(int i, bool compact, int n);
    // Sorts the source, then rebuilds.
    void SortSource();

    // Stores the paging, then pulls a page past the last back to the last
    // page's last row and a cursor past its page's rows back to the last row.
    // Without rows per page, page and cursor are 0.
    void SetPage(int page, int cursor);

private:
    ItemListFilter filter_ = nullptr;
    void* filterContext_ = nullptr;
    ItemBox* source_ = nullptr;
    std::uint16_t* indexes_ = nullptr;
    std::uint16_t viewCapacity_ = 0;
    std::uint16_t count_ = 0;
    Paging paging_ = {0, 0};
    std::uint16_t rowsPerPage_ = 0;
    std::uint32_t flags_ = 0;
    std::uint32_t clearedAtBuild_[2] = {};

    int sourceIndex(int i) const { return i >= 0 && i < count_ ? indexes_[i] : -1; }
    void freeIndexes();
};
