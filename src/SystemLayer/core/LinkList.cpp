/*
 * Keeps a doubly linked list whose links live in the caller's nodes, so nothing is allocated or
 * freed here and a node must outlive its membership.
 */
#include "SystemLayer/core/LinkList.h"

void linkListInit(LinkList* list)
{
    if (list) *list = LinkList{};
}

bool linkListAppend(LinkList* list, LinkListNode* node)
{
    if (!list || !node) return false;
    // The owner check matters for a list's sole node, whose two links are both null although it is
    // linked.
    if (node->owner || node->previous || node->next) return false;
    node->owner = list;
    node->previous = list->last;
    if (list->last)
        list->last->next = node;
    else
        list->first = node;
    list->last = node;
    ++list->count;
    return true;
}

bool linkListUnlink(LinkListNode* node)
{
    if (!node || !node->owner) return false;
    LinkList* list = node->owner;
    if (node->previous)
        node->previous->next = node->next;
    else
        list->first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        list->last = node->previous;
    --list->count;
    *node = LinkListNode{};
    return true;
}

LinkListNode* linkListPopFront(LinkList* list)
{
    if (!list || !list->first) return nullptr;
    LinkListNode* node = list->first;
    linkListUnlink(node);
    return node;
}
