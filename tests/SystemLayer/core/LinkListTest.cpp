/*
 * Tests a doubly linked list whose nodes carry their own links and a pointer to the list that
 * holds them. Unlinking therefore needs only the node, and a node can be on one list at a time.
 * The tests build lists from local nodes and compare the order, the ends, the count and the owner
 * after each change.
 */
#include "SystemLayer/core/LinkList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Follows only the next links, so previous, last and count need checks of their own.
std::vector<LinkListNode*> walk(const LinkList& list)
{
    std::vector<LinkListNode*> nodes;
    for (LinkListNode* node = list.first; node; node = node->next) nodes.push_back(node);
    return nodes;
}

TEST(LinkList, AppendsInOrderAndUnlinksFromAnyPlace)
{
    LinkList list;
    LinkListNode a, b, c;
    ASSERT_TRUE(linkListAppend(&list, &a));
    ASSERT_TRUE(linkListAppend(&list, &b));
    ASSERT_TRUE(linkListAppend(&list, &c));
    EXPECT_EQ(walk(list), (std::vector<LinkListNode*>{&a, &b, &c}));
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(list.last, &c);

    ASSERT_TRUE(linkListUnlink(&b));
    EXPECT_EQ(walk(list), (std::vector<LinkListNode*>{&a, &c}));
    EXPECT_EQ(b.owner, nullptr);
    EXPECT_EQ(b.previous, nullptr);
    EXPECT_EQ(b.next, nullptr);

    // Removing the tail must move last back to a; removing the sole remaining node must clear both
    // ends.
    ASSERT_TRUE(linkListUnlink(&c));
    EXPECT_EQ(list.last, &a);
    ASSERT_TRUE(linkListUnlink(&a));
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0u);
}

TEST(LinkList, RefusesNullAndLinkedNodes)
{
    LinkList first, second;
    LinkListNode node;
    EXPECT_FALSE(linkListAppend(&first, nullptr));
    EXPECT_FALSE(linkListUnlink(nullptr));
    EXPECT_FALSE(linkListUnlink(&node)); // no owner
    ASSERT_TRUE(linkListAppend(&first, &node));
    EXPECT_FALSE(linkListAppend(&second, &node)); // still on the first list
    EXPECT_FALSE(linkListAppend(&first, &node));
    EXPECT_EQ(first.count, 1u);
    EXPECT_EQ(second.count, 0u);

    LinkListNode stray;
    stray.next = &node; // links set without an owner: not appendable
    EXPECT_FALSE(linkListAppend(&second, &stray));
}

TEST(LinkList, PopFrontMovesNodesBetweenLists)
{
    LinkList freeList, usedList;
    LinkListNode nodes[3];
    for (LinkListNode& node : nodes) ASSERT_TRUE(linkListAppend(&freeList, &node));
    // Popping has to detach the node from its list, because the append to usedList below refuses a
    // node that still has an owner.
    LinkListNode* taken = linkListPopFront(&freeList);
    ASSERT_EQ(taken, &nodes[0]);
    ASSERT_TRUE(linkListAppend(&usedList, taken));
    EXPECT_EQ(taken->owner, &usedList);
    EXPECT_EQ(freeList.count, 2u);
    EXPECT_EQ(usedList.count, 1u);
    EXPECT_EQ(linkListPopFront(&usedList), &nodes[0]);
    EXPECT_EQ(linkListPopFront(&usedList), nullptr);
}

} // namespace
