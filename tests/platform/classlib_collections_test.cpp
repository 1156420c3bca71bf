/*
 * Checks the collection templates: how arrays grow and tolerate out-of-range indexes, how list
 * positions behave across inserts and removals, and how maps replace values and walk their keys in
 * order.
 */
#include <gtest/gtest.h>
#include <string>
#include "platform/classlib/collections.h"

namespace {

TEST(ClasslibCollections, ArrayGrowsAndRangeChecks) {
    CByteArray a;
    // Growing an empty array to index 3 gives size 4, with indexes 0 to 2 filled with zero.
    a.SetAtGrow(3, 9);
    ASSERT_EQ(4, a.GetSize());
    EXPECT_EQ(0, a.GetAt(0));
    EXPECT_EQ(9, a.GetAt(3));
    EXPECT_EQ(0, a.GetAt(4));  // out of range reads a default
    a.SetAt(10, 1);            // out of range writes are ignored
    EXPECT_EQ(4, a.GetSize());
    // Inserts two 7s at index 1: 0,0,0,9 becomes 0,7,7,0,0,9, which has size 6.
    a.InsertAt(1, 7, 2);
    EXPECT_EQ(6, a.GetSize());
    EXPECT_EQ(7, a[1]);
    EXPECT_EQ(7, a[2]);
    // A count past the end is clipped, so removing 100 elements from index 0 empties the array.
    a.RemoveAt(0, 100);
    EXPECT_EQ(0, a.GetSize());
    // Unlike GetAt, operator[] throws on a bad index.
    EXPECT_THROW(a[0], std::out_of_range);
}

TEST(ClasslibCollections, ListPositionsWalkAndSurviveOtherRemovals) {
    CList<int, int> list;
    POSITION p1 = list.AddTail(1);
    POSITION p2 = list.AddTail(2);
    list.AddHead(0);
    // Trace: 0,1,2 after AddHead, then 0,1,2,3 once 3 goes after p2, then 0,-1,1,2,3 once -1 goes
    // before p1.
    list.InsertAfter(p2, 3);
    list.InsertBefore(p1, -1);
    std::string seen;
    for (POSITION pos = list.GetHeadPosition(); pos;) seen += std::to_string(list.GetNext(pos)) + ",";
    EXPECT_EQ("0,-1,1,2,3,", seen);
    // Removing p1 leaves p2 valid and the list as 0,-1,2,3.
    list.RemoveAt(p1);
    EXPECT_EQ(2, list.GetAt(p2));
    EXPECT_EQ(4, list.GetCount());
    EXPECT_EQ(p2, list.Find(2));
    EXPECT_EQ(nullptr, list.Find(1));
    // FindIndex is zero-based: index 3 is the value 3, and index 4 is past the end.
    EXPECT_EQ(3, list.GetAt(list.FindIndex(3)));
    EXPECT_EQ(nullptr, list.FindIndex(4));
    EXPECT_EQ(0, list.RemoveHead());
    EXPECT_EQ(3, list.RemoveTail());
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.GetHeadPosition());
}

TEST(ClasslibCollections, MapLookupAndOrderedWalk) {
    CMap<int, int, CString, const char*> map;
    map.SetAt(30, "三十");
    map.SetAt(10, "十");
    map[20] = "二十";
    // SetAt with a key already present replaces its value, so the count stays 3.
    map.SetAt(10, "拾");
    EXPECT_EQ(3, map.GetCount());
    CString v;
    ASSERT_TRUE(map.Lookup(10, v));
    EXPECT_EQ(CString("拾"), v);
    EXPECT_FALSE(map.Lookup(40, v));
    std::string keys;
    POSITION pos = map.GetStartPosition();
    while (pos) {
        int k;
        map.GetNextAssoc(pos, k, v);
        keys += std::to_string(k) + ",";
    }
    // The walk yields keys in ascending order, not in the insertion order 30,10,20.
    EXPECT_EQ("10,20,30,", keys);
    EXPECT_TRUE(map.RemoveKey(20));
    EXPECT_FALSE(map.RemoveKey(20));

    CMapStringToPtr names;
    int x = 0;
    names.SetAt("玩家", &x);
    void* found = nullptr;
    EXPECT_TRUE(names.Lookup("玩家", found));
    EXPECT_EQ(&x, found);
}

}  // namespace
