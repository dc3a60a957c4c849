// The intrusive list the loaders and the texture pool keep their records on:
// {first, last, count}, with each node holding {previous, next, owning list}.
// A node is on at most one list; its owner is null while it is on none.
#pragma once

#include <cstdint>

struct LinkList;

struct LinkListNode {
    LinkListNode* previous = nullptr;
    LinkListNode* next = nullptr;
    LinkList* owner = nullptr;
};

struct LinkList {
    LinkListNode* first = nullptr;
    LinkListNode* last = nullptr;
    std::uint32_t count = 0;
};

// Empties the list without touching the nodes it held (set-up only).
void linkListInit(LinkList* list);
// Appends `node` at the end: false for a null list or node, or a node that is
// still linked (its owner, previous or next set).
bool linkListAppend(LinkList* list, LinkListNode* node);
// Takes `node` off its list and clears its links and owner: false when the
// node is null or has no owner.
bool linkListUnlink(LinkListNode* node);
// The first node, unlinked, or null for an empty list.
LinkListNode* linkListPopFront(LinkList* list);
