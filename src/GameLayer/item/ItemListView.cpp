/*
 * Shows a filtered, paged view of an item box without copying records: it keeps an array of source
 * indexes and looks each entry up through it. Build makes that array from the entries the filter
 * accepts. Changes made through the view go to the source first and then rebuild the array where
 * indexes may have moved; after a change made directly to the source, the array is out of date
 * until the next Build.
 */
#include "GameLayer/item/ItemListView.h"

#include "SystemLayer/core/memory/GameMemory.h"

ItemListView::~ItemListView()
{
    // Only the index array is owned here; the source box is left alone.
    freeIndexes();
}

void ItemListView::freeIndexes()
{
    GameMemory::freeResource(indexes_);
    // Cleared together, so the view reads as empty and the array is not freed twice.
    indexes_ = nullptr;
    count_ = 0;
}

void ItemListView::Init(ItemBox* source, int page, int cursor, int rowsPerPage, ItemListFilter filter, void* context)
{
    freeIndexes();
    filter_ = nullptr;
    filterContext_ = nullptr;
    source_ = source;
    viewCapacity_ = 0;
    paging_ = {0, 0};
    rowsPerPage_ = 0;
    flags_ = 0;
    clearedAtBuild_[0] = clearedAtBuild_[1] = 0;
    if (!source)
        return;
    Build(filter, context);
    // Has to follow Build, which resets the paging. The values are taken as given; SetPage is what
    // limits them to the list.
    paging_ = {page, cursor};
    rowsPerPage_ = static_cast<std::uint16_t>(rowsPerPage);
}

void ItemListView::Build(ItemListFilter filter, void* context)
{
    freeIndexes();
    paging_ = {0, 0};
    clearedAtBuild_[0] = clearedAtBuild_[1] = 0;
    filter_ = filter;
    filterContext_ = context;
    viewCapacity_ = 0;
    if (!source_ || source_->GetCapacity() == 0)
        return;
    int capacity = source_->GetCapacity();
    // Sized by the capacity, which the length cannot exceed, so the loop below never runs past the
    // array.
    indexes_ = static_cast<std::uint16_t*>(
        GameMemory::allocResource(static_cast<std::size_t>(capacity) * sizeof *indexes_, "item_list"));
    if (!indexes_)
        return;
    viewCapacity_ = static_cast<std::uint16_t>(capacity);
    for (int i = 0; i < source_->GetLength(); ++i) {
        const ItemRecord* record = source_->GetItem(i);
        if (record->id != 0 && (!filter_ || filter_(filterContext_, record)))
            indexes_[count_++] = static_cast<std::uint16_t>(i);
    }
}

void ItemListView::Release()
{
    freeIndexes();
    paging_ = {0, 0};
}

ItemRecord* ItemListView::GetItem(int i) const
{
    int index = sourceIndex(i);
    return index >= 0 ? source_->GetItem(index) : nullptr;
}

void ItemListView::CopyItem(ItemRecord* out, int i) const
{
    if (!out)
        return;
    if (const ItemRecord* record = GetItem(i))
        *out = *record;
    else
        out->InitFromId(0);
}

int ItemListView::GetCount(int i) const
{
    int index = sourceIndex(i);
    return index >= 0 ? source_->GetCount(index) : 0;
}

int ItemListView::FindRecord(const ItemRecord& record) const
{
    // This is an index in the source box, not in the view, so it does not fit GetItem or Remove of
    // this class.
    return source_ ? source_->FindRecord(record) : -1;
}

void ItemListView::GetPaging(int* page, int* cursor) const
{
    if (page)
        *page = paging_.page;
    if (cursor)
        *cursor = paging_.cursor;
}

bool ItemListView::Add(const ItemRecord& record, int n)
{
    if (!source_ || !source_->Add(record, true, n))
        return false;
    // Also returns the paging to page 0, cursor 0. A caller that wants to stay in place reads
    // GetPaging before and calls SetPage after.
    Build(filter_, filterContext_);
    return true;
}

bool ItemListView::CanAdd(const ItemRecord& record, int n) const
{
    return source_ && source_->CanAdd(record, n);
}

bool ItemListView::Remove(int i, bool compact, int n)
{
    // Checked against the view's own length: only entries 0..count-1 hold an index.
    int index = sourceIndex(i);
    if (index < 0 || !source_->RemoveCount(index, compact, n))
        return false;
    // Without compact no source entry moves and the indexes stay right; an emptied entry remains
    // in the view with count 0 until the next Build.
    if (compact)
        Build(filter_, filterContext_);
    return true;
}

void ItemListView::SortSource()
{
    if (!source_)
        return;
    source_->Sort();
    Build(filter_, filterContext_);
}

void ItemListView::SetPage(int page, int cursor)
{
    paging_ = {page, cursor};
    int rows = rowsPerPage_;
    if (rows == 0) {
        paging_ = {0, 0};
        return;
    }
    // With 23 entries and 10 rows there are 3 pages, the last of 3 rows. Page 5 becomes page 2
    // with cursor 9, which the final step lowers to 2, the last entry. An empty view has 0 pages,
    // and page 0 then ends with cursor 0.
    int pages = (count_ + rows - 1) / rows;
    int lastRows = count_ % rows == 0 ? rows : count_ % rows;
    if (paging_.page > pages - 1) {
        paging_.page = pages > 0 ? pages - 1 : 0;
        paging_.cursor = pages > 0 ? rows - 1 : 0;
    }
    int rowsHere = paging_.page == pages - 1 ? lastRows : rows;
    if (paging_.cursor > rowsHere - 1)
        paging_.cursor = rowsHere > 0 ? rowsHere - 1 : 0;
}
