#pragma once
// The engine's list containers: CLinkList (untyped, separate nodes that point
// at data it never frees) and CLL<T> (intrusive: T carries pPrev and pNext,
// the list owns its elements).

// Shared link operations of both lists: any list with pFirst, pLast and
// nCount over nodes with pPrev and pNext.
template <typename L, typename N> void ListLinkBefore(L& list, N* node, N* next)
{
    node->pNext = next;
    node->pPrev = next ? next->pPrev : list.pLast;
    if (node->pPrev)
        node->pPrev->pNext = node;
    else
        list.pFirst = node;
    if (next)
        next->pPrev = node;
    else
        list.pLast = node;
    ++list.nCount;
}

template <typename L, typename N> N* ListUnlink(L& list, N* node)
{
    N* next = node->pNext;
    if (node->pPrev)
        node->pPrev->pNext = node->pNext;
    else
        list.pFirst = node->pNext;
    if (node->pNext)
        node->pNext->pPrev = node->pPrev;
    else
        list.pLast = node->pPrev;
    node->pPrev = node->pNext = nullptr;
    --list.nCount;
    return next;
}

// Deletes every node (through a virtual destructor where N has one) and
// leaves the list empty.
template <typename L, typename N> void ListDeleteAll(L& list)
{
    N* node = list.pFirst;
    while (node) {
        N* next = node->pNext;
        delete node;
        node = next;
    }
    list.pFirst = list.pLast = nullptr;
    list.nCount = 0;
}

// Bubble passes until nothing moves: when Compare(q, r) < 0, q moves after r
// and the walk goes on after q, so a node sinks one place per pass; equal
// neighbours keep their order.
template <typename L, typename N> void ListSort(L& list)
{
    bool bMoved = true;
    while (bMoved) {
        bMoved = false;
        N* q = list.pFirst;
        while (q && q->pNext) {
            N* r = q->pNext;
            if (list.Compare(q, r) < 0) {
                list.MoveAfter(q, r);
                bMoved = true;
                q = q->pNext;
            } else {
                q = r;
            }
        }
    }
}

struct tagLLNODE {
    tagLLNODE* pPrev;
    tagLLNODE* pNext;
    void* pData;
};

class CLinkList {
public:
    CLinkList() : pFirst(nullptr), pLast(nullptr), nCount(0) {}
    virtual ~CLinkList();

    virtual int Compare(tagLLNODE* a, tagLLNODE* b);
    virtual void Sort();

    void RemoveAll();
    tagLLNODE* AddTail(void* data);
    tagLLNODE* InsertBefore(tagLLNODE* node, void* data);
    void InsertAfter(tagLLNODE* node, void* data);
    tagLLNODE* Find(void* data) const;
    tagLLNODE* Unlink(tagLLNODE* node);
    tagLLNODE* Remove(tagLLNODE* node);
    void MoveAfter(tagLLNODE* node, tagLLNODE* target);

    tagLLNODE* pFirst;
    tagLLNODE* pLast;
    int nCount;

    CLinkList(const CLinkList&) = delete;
    CLinkList& operator=(const CLinkList&) = delete;
};

// Element wrapper for types without links of their own.
template <typename T> struct _CLLE {
    T Value;
    _CLLE* pPrev;
    _CLLE* pNext;
};

template <typename T> class CLL {
public:
    CLL() : pFirst(nullptr), pLast(nullptr), nCount(0) {}
    virtual ~CLL() { RemoveAll(); }

    virtual int Compare(T*, T*) { return 0; }

    virtual void Sort() { ListSort<CLL, T>(*this); }

    T* AddTail(T* e) { return InsertBefore(e, nullptr); }

    T* NewTail()
    {
        T* e = new T();
        if (!e)
            return nullptr;
        return AddTail(e);
    }

    // Inserts e before next; a null next appends.
    T* InsertBefore(T* e, T* next)
    {
        if (!e)
            return nullptr;
        ListLinkBefore(*this, e, next);
        return e;
    }

    // Takes e out without deleting it; returns its successor.
    T* Unlink(T* e)
    {
        if (!e)
            return nullptr;
        return ListUnlink(*this, e);
    }

    // Takes e out and deletes it (through a virtual destructor where T has one).
    T* Remove(T* e)
    {
        if (!e)
            return nullptr;
        T* next = Unlink(e);
        delete e;
        return next;
    }

    void RemoveAll() { ListDeleteAll<CLL, T>(*this); }

    void MoveAfter(T* e, T* target)
    {
        if (!e || !target || e == target)
            return;
        Unlink(e);
        InsertBefore(e, target->pNext);
    }

    T* GetAt(int n) const
    {
        if (n < 0)
            return nullptr;
        T* e = pFirst;
        while (e && n-- > 0)
            e = e->pNext;
        return e;
    }

    T* pFirst;
    T* pLast;
    int nCount;

    CLL(const CLL&) = delete;
    CLL& operator=(const CLL&) = delete;
};
