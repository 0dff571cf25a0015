/*
 * Implements the untyped list on the shared link templates, which keep pFirst, pLast and nCount in
 * step. Additions go through InsertBefore and removals through Unlink; only the nodes are freed,
 * never pData.
 */
#include "LinkList.h"

CLinkList::~CLinkList()
{
    RemoveAll();
}

// All nodes count as equal here, so Sort keeps the order unless a derived class overrides this.
int CLinkList::Compare(tagLLNODE*, tagLLNODE*)
{
    return 0;
}

void CLinkList::Sort()
{
    ListSort<CLinkList, tagLLNODE>(*this);
}

void CLinkList::RemoveAll()
{
    ListDeleteAll<CLinkList, tagLLNODE>(*this);
}

tagLLNODE* CLinkList::AddTail(void* data)
{
    return InsertBefore(nullptr, data);
}

tagLLNODE* CLinkList::InsertBefore(tagLLNODE* node, void* data)
{
    tagLLNODE* n = new tagLLNODE{nullptr, nullptr, data};
    if (!n)
        return nullptr;
    ListLinkBefore(*this, n, node);
    return n;
}

// A null node appends at the tail, not the head.
void CLinkList::InsertAfter(tagLLNODE* node, void* data)
{
    InsertBefore(node ? node->pNext : nullptr, data);
}

tagLLNODE* CLinkList::Find(void* data) const
{
    for (tagLLNODE* n = pFirst; n; n = n->pNext)
        if (n->pData == data)
            return n;
    return nullptr;
}

tagLLNODE* CLinkList::Unlink(tagLLNODE* node)
{
    if (!node)
        return nullptr;
    return ListUnlink(*this, node);
}

tagLLNODE* CLinkList::Remove(tagLLNODE* node)
{
    if (!node)
        return nullptr;
    tagLLNODE* next = Unlink(node);
    delete node;
    return next;
}

void CLinkList::MoveAfter(tagLLNODE* node, tagLLNODE* target)
{
    if (!node || !target || node == target)
        return;
    // Unlinking comes first: if node directly follows target, target->pNext would otherwise still
    // be node itself.
    Unlink(node);
    ListLinkBefore(*this, node, target->pNext);
}
